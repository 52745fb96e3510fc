#include "peru/Errors.h"
#include "peru/net/HTTPError.h"
#include "peru/net/IPAddress.h"
#include "peru/net/ProxyRules.h"
#include "peru/net/SocketError.h"
#include "peru/net/posix/AddressText.h"
#include "peru/uri/URI.h"
#include "support/Files.h"

#include <cerrno>

namespace {

using namespace peru;
using namespace peru::net;
using tests::errorOf;
using tests::text;

TEST(Net, IPAddresses) {
    const struct {
        const char* text;
        const char* canonical;
        bool loopback = false;
    } cases[] = {
        {"192.168.0.1", "192.168.0.1"},
        {"127.0.0.1", "127.0.0.1", true},
        {"::1", "::1", true},
        {"[::1]", "::1", true},
        {"2001:DB8:0:0::1", "2001:db8::1"},
        {"::ffff:127.1.2.3", "::ffff:127.1.2.3", true},
        {"fe80::1%1", "fe80::1%lo"},
    };
    for (const auto& example : cases) {
        const CIPAddress address(example.text);
        const std::string printed = text(address.getAsString());
        EXPECT_EQ(printed, example.canonical);
        EXPECT_EQ(address.isLoopback(), example.loopback) << printed;
        EXPECT_TRUE(address.equals(make<CIPAddress>(printed.c_str())));
    }
    for (const char* bad :
         {"", "1.2.3", "1.2.3.256", "1.2.3.4 ", "::1::", "[1.2.3.4]", "[::1", "fe80::1%none", "a.b"})
        EXPECT_EQ(errorOf<CParseError>([&] { CIPAddress address(bad); }), "Error parsing IP address.") << bad;
    EXPECT_EQ(text(CTCPAddress(make<CIPAddress>("::1"), 80).getAsString()), "[::1]:80");
}

TEST(Net, HostsOfURIs) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://a-b%2Dc:80/", "a-b-c"},
        {"http://[::1]:80/", "::1"},
        {"http://m\xC3\xBCnchen.example/", "xn--mnchen-3ya.example"},
        {"http://a%0D%0Ab/", ""}, // would begin another line of a request's head
        {"http://a%20b/", ""},
        {"http://a%7Fb/", ""},
        {"http://a%FFb/", ""},
        {"file:///a", ""},
    };
    for (const auto& [uri, host] : cases)
        EXPECT_EQ(posix::getNetworkHost(make<CURI>(CString::fromUTF8(uri))), host) << uri;
}

TEST(Net, ProxyTexts) {
    const struct {
        const char* text;
        const char* uri; // null for none
    } cases[] = {
        {"proxy", "http://proxy:8080"},
        {" proxy:3128 ", "http://proxy:3128"},
        {"HTTP://me:pass@proxy/", "http://me:pass@proxy:8080"},
        {"[::1]:81", "http://[::1]:81"},
        {"https://proxy:1", nullptr},
        {"socks://proxy:1", nullptr},
        {"direct://", nullptr},
        {"proxy:none", nullptr},
        {"proxy:70000", nullptr},
        {"", nullptr},
    };
    for (const auto& example : cases) {
        const P<IURI> uri = parseProxy(example.text);
        EXPECT_EQ(uri ? text(uri->getAsString()) : "none", example.uri ? example.uri : "none")
            << example.text;
    }
}

TEST(Net, ProxyExceptions) {
    const struct {
        const char* list;
        const char* target;
        bool bypassed;
    } cases[] = {
        {"example.org", "http://example.org/", true},
        {"example.org", "http://www.Example.ORG./", true},
        {"example.org", "http://badexample.org/", false},
        {"a.b;.example.org", "http://www.example.org/", true},
        {"*.example.org", "http://www.example.org:81/", true},
        {"example.org:80", "http://example.org/", true},
        {"example.org:81", "http://example.org/", false},
        {"*", "http://anything/", true},
        {"<local>", "http://intranet:8000/", true},
        {"<LOCAL>", "http://intranet.example.org/", false},
        {"<local>", "http://[::1]/", false},
        {"10.0.0.0/8 , 192.168.1.0/25", "http://192.168.1.127/", true},
        {"192.168.1.0/25", "http://192.168.1.128/", false},
        {"10.0.0.0/8", "http://10.example.org/", false},
        {"fd00::/8", "http://[fd12::1]:90/", true},
        {"[fd12::1]:90", "http://[fd12::1]:90/", true},
        {"10.0.0.0/40,10.0.0.0/x, ,:,/", "http://10.0.0.1/", false},
        {"", "http://example.org/", false},
    };
    for (const auto& example : cases)
        EXPECT_EQ(isBypassed(example.list, make<CURI>(example.target)), example.bypassed)
            << example.list << " " << example.target;
}

TEST(Net, ErrorTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {EHOSTUNREACH, "No route to remote host (code="},
        {EHOSTDOWN, "The remote host is not available (code="},
        {ECONNRESET, "The connection was closed by the remote host (code="},
        {ECONNABORTED, "The connection was closed due to a timeout or protocol failure (code="},
        {ENETRESET, "The connection was closed due to a network failure (code="},
        {EMFILE, "Network socket error (code="},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(text(CSocketError(code).getDescription()), expected + std::to_string(code) + ").");
    EXPECT_EQ(text(CHTTPError(500, "", nullptr).getDescription()), "HTTP error 500 (unknown)");
}

} // namespace
