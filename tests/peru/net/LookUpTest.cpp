// Look-ups that the system makes for the network layer: names and the desktop's proxies.
#include "peru/Errors.h"
#include "peru/net/HTTPOperation.h"
#include "peru/net/INetNameResolver.h"
#include "peru/uri/URI.h"
#include "support/Environment.h"
#include "support/Files.h"

#include <condition_variable>
#include <dlfcn.h>
#include <gio/gio.h>
#include <mutex>
#include <netdb.h>
#include <thread>

namespace {

using namespace peru;
using namespace peru::net;
using tests::text;

constexpr const char* kSlowHost = "slow.invalid";
constexpr const char* kMixedHost = "mixed.invalid";

// Look-ups of the slow host wait until it is released.
struct SGate {
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool isOpen = false;

    void pass() {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [&] { return isOpen; });
        --waiting;
        changed.notify_all();
    }
    void waitForGuest() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return waiting > 0; });
    }
    void open() {
        std::unique_lock lock(mutex);
        isOpen = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return waiting == 0; });
        isOpen = false;
    }
};

SGate& gate() {
    static SGate& s_gate = *new SGate; // an abandoned look-up may outlive the tests
    return s_gate;
}

} // namespace

// Takes the place of the system's function in this process.
extern "C" __attribute__((visibility("default"))) int
getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** found) noexcept(false) {
    if (node && std::string(node) == kSlowHost) {
        gate().pass();
        return EAI_NONAME;
    }
    using Function = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto s_next = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && std::string(node) == kMixedHost) {
        // The elements are allocated one by one, so lists can be joined.
        for (const char* address : {"10.0.0.1", "10.0.0.2", "fe80::1%lo", "10.0.0.3"}) {
            if (const int error = s_next(address, service, hints, found)) return error;
            while (*found) found = &(*found)->ai_next;
        }
        return 0;
    }
    return s_next(node, service, hints, found);
}

// A desktop whose proxies are the list of this variable; registered before the first look-up, since GIO
// chooses its resolver once.
namespace {

std::string g_desktopProxies;

struct STestResolver {
    GObject parent;
};
struct STestResolverClass {
    GObjectClass parent;
};

gchar** lookUpProxies(GProxyResolver*, const gchar*, GCancellable*, GError** error) {
    if (!g_desktopProxies.empty()) return g_strsplit(g_desktopProxies.c_str(), " ", -1);
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "no settings");
    return nullptr;
}

void implementResolver(gpointer interface, gpointer) {
    auto* const table = static_cast<GProxyResolverInterface*>(interface);
    table->is_supported = [](GProxyResolver*) -> gboolean { return TRUE; };
    table->lookup = lookUpProxies;
}

static void test_resolver_class_init(STestResolverClass*) {}
static void test_resolver_init(STestResolver*) {}

G_DEFINE_TYPE_WITH_CODE(STestResolver, test_resolver, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_PROXY_RESOLVER, implementResolver))

const bool g_isRegistered = [] {
    g_io_extension_point_register(G_PROXY_RESOLVER_EXTENSION_POINT_NAME);
    return g_io_extension_point_implement(G_PROXY_RESOLVER_EXTENSION_POINT_NAME, test_resolver_get_type(),
                                          "test", 1'000'000) != nullptr;
}();

TEST(NetLookUp, ProxiesOfTheDesktop) {
    const tests::CEnvironment unset("http_proxy", nullptr);
    const tests::CEnvironment exceptions("no_proxy", ".example.net");
    ASSERT_TRUE(g_isRegistered);
    const auto find = [](const char* target, int32_t port) {
        const P<IURI> proxy = createProxyManager(port)->getProxy(make<CURI>(target));
        return proxy ? text(proxy->getAsString()) : "direct";
    };
    const std::pair<const char*, const char*> cases[] = {
        {"http://proxy:3128 direct://", "http://proxy:3128"},
        {"socks://proxy:1 https://proxy:2 http://me:word@proxy", "http://me:word@proxy:81"},
        {"direct:// http://proxy:3128", "direct"},
        {"", "direct"},
    };
    for (const auto& [proxies, found] : cases) {
        g_desktopProxies = proxies;
        EXPECT_EQ(find("http://example.org/", 81), found) << proxies;
    }
    g_desktopProxies = "http://proxy:3128";
    for (const char* direct : {"http://localhost/", "http://127.0.0.1/", "http://www.example.net/"})
        EXPECT_EQ(find(direct, 80), "direct") << direct;
    g_desktopProxies.clear();
}

TEST(NetLookUp, AddressesAlternateBetweenTheFamilies) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://mixed.invalid/", "10.0.0.1:80 [fe80::1%lo]:80 10.0.0.2:80 10.0.0.3:80 "},
        {"tcp://mixed.invalid:65535", "10.0.0.1:65535 [fe80::1%lo]:65535 10.0.0.2:65535 10.0.0.3:65535 "},
        {"UDP://10.0.0.1:0", "10.0.0.1:0 "},
        {"tcp://10.0.0.1", ""},
        {"tcp://10.0.0.1:65536", ""},
        {"http://10.0.0.1", "10.0.0.1:80 "},
        {"http://:80", ""},
    };
    for (const auto& [uri, expected] : cases) {
        const P<INetNameResolution> resolution = getNetNameResolverManager()->start(make<CURI>(uri));
        EXPECT_TRUE(resolution->isDone({30'000, nullptr}));
        std::string found;
        for (const P<INetAddress>& address : resolution->getAddresses())
            found += text(address->getAsString()) + " ";
        EXPECT_EQ(found, expected) << uri;
    }
}

TEST(NetLookUp, CancelDuringTheLookUpOfAName) {
    const tests::CEnvironment direct("http_proxy", "");
    const P<IURI> uri = make<CURI>((std::string("http://") + kSlowHost + "/").c_str());
    const P<CHTTPOperation> operation = make<CHTTPOperation>(make<CHTTPRequest>("GET", uri));
    std::thread canceller([&] {
        gate().waitForGuest();
        operation->cancel();
    });
    EXPECT_THROW(operation->advance(true), CAbortedError);
    canceller.join();
    gate().open();

    const P<CHTTPOperation> polled = make<CHTTPOperation>(make<CHTTPRequest>("GET", uri));
    EXPECT_FALSE(polled->advance(false));
    EXPECT_EQ(polled->getStep(), EHTTPStep::resolve);
    gate().waitForGuest();
    polled->cancel();
    EXPECT_THROW(polled->advance(false), CAbortedError);
    gate().open();
}

} // namespace
