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
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"192.168.0.1", "192.168.0.1", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"::1", "::1", true},
        {"[::1]", "::1", true},
        {"2001:DB8:0:0::1", "2001:db8::1", false},
        {"::ffff:127.1.2.3", "::ffff:127.1.2.3", true},
        {"::ffff:128.0.0.1", "::ffff:128.0.0.1", false},
        {"fe80::1%1", "fe80::1%lo", false},
    };
    for (const auto& [given, canonical, loopback] : cases) {
        const CIPAddress address(given);
        const std::string printed = text(address.getAsString());
        EXPECT_EQ(printed, canonical);
        EXPECT_EQ(address.isLoopback(), loopback) << printed;
        EXPECT_TRUE(address.equals(make<CIPAddress>(printed.c_str())));
    }
    for (const char* bad :
         {"", "1.2.3", "1.2.3.256", "1.2.3.4 ", "::1::", "[1.2.3.4]", "[::1", "fe80::1%none", "a.b"})
        EXPECT_EQ(errorOf<CParseError>([&] { CIPAddress address(bad); }), "Error parsing IP address.") << bad;
    EXPECT_THROW(CIPAddress(CString::fromUTF8(std::string("1.2.3.4\0", 8))), CParseError);
    EXPECT_EQ(text(CTCPAddress(make<CIPAddress>("::1"), 80).getAsString()), "[::1]:80");
    const std::array<uint8_t, 17> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (const size_t size : {0u, 3u, 5u, 15u, 17u})
        EXPECT_THROW(CIPAddress(std::span(bytes.data(), size)), CInvalidArgError) << size;
    EXPECT_EQ(text(CIPAddress(std::span(bytes.data(), 4)).getAsString()), "1.2.3.4");
    EXPECT_EQ(text(CIPAddress(std::span(bytes.data(), 16)).getAsString()), "102:304:506:708:90a:b0c:d0e:f10");
}

TEST(Net, HostsOfURIs) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://a-b%2Dc:80/", "a-b-c"},
        {"http://[::1]:80/", "::1"},
        {"http://m\xC3\xBCnchen.example/", "xn--mnchen-3ya.example"},
        {"http://a%0D%0Ab/", ""}, // would begin another line of a request's head
        {"http://a%20b/", ""},
        {"http://[::1%0D%0Ab]/", ""},
        {"http://a%7Fb/", ""},
        {"http://a%80b/", ""},
        {"file:///a", ""},
    };
    for (const auto& [uri, host] : cases)
        EXPECT_EQ(posix::getNetworkHost(make<CURI>(CString::fromUTF8(uri))), host) << uri;
}

TEST(Net, ProxyTexts) {
    const std::pair<const char*, const char*> cases[] = {
        // null for none
        {"proxy", "http://proxy:8080"},
        {" proxy:3128 ", "http://proxy:3128"},
        {"HTTP://me:pass@proxy/", "http://me:pass@proxy:8080"},
        {"[::1]:81", "http://[::1]:81"},
        {"https://proxy:1", nullptr},
        {"socks://proxy:1", nullptr},
        {"direct://", nullptr},
        {"proxy:none", nullptr},
        {"proxy:65535", "http://proxy:65535"},
        {"proxy:65536", nullptr},
        {"proxy:0", nullptr},
        {"", nullptr},
    };
    for (const auto& [given, expected] : cases) {
        const P<IURI> uri = parseProxy(given);
        EXPECT_EQ(uri ? text(uri->getAsString()) : "none", expected ? expected : "none") << given;
    }
}

TEST(Net, ProxyExceptions) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"example.org", "http://example.org/", true},
        {"example.org", "http://www.Example.ORG./", true},
        {"example.org", "http://badexample.org/", false},
        {"example.org.", "http://example.org/", true},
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
    for (const auto& [list, target, bypassed] : cases)
        EXPECT_EQ(isBypassed(list, make<CURI>(target)), bypassed) << list << " " << target;
}

TEST(Net, ErrorTexts) {
    const std::pair<int, const char*> cases[] = {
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
