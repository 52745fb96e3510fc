#include "peru/uri/URI.h"
#include "support/Files.h"

#include <random>

namespace {

using namespace peru;

std::string str(const P<IString>& text) {
    return tests::text(text);
}

std::string str(const P<IURI>& uri) {
    return uri ? str(uri->getAsString()) : "(none)";
}

P<IURI> uri(const std::string& bytes) {
    return make<CURI>(CString::fromUTF8(bytes));
}

TEST(URI, TakesAFullURIApart) {
    const P<IURI> u = uri("http://user@host:8080/a/b?x=1#f");
    EXPECT_EQ(str(u->getScheme()), "http");
    EXPECT_EQ(str(u->getAuthority()), "user@host:8080");
    EXPECT_EQ(str(u->getUserInfo()), "user");
    EXPECT_EQ(str(u->getHost()), "host");
    EXPECT_EQ(u->getPort(), 8080);
    EXPECT_EQ(str(u->getPath()), "/a/b");
    EXPECT_EQ(str(u->getQuery()), "x=1");
    EXPECT_EQ(str(u->getFragment()), "f");
    EXPECT_EQ(str(u->getSchemeSpecificPart()), "//user@host:8080/a/b?x=1#f");
    EXPECT_TRUE(u->isHierarchical());
    EXPECT_FALSE(u->isRelative());
}

TEST(URI, OpaqueOnesKeepTheirRest) {
    struct SCase {
        const char *text, *scheme, *rest;
    };
    for (const SCase& c :
         {SCase{"winresicon:shell32.dll,-1", "winresicon", "shell32.dll,-1"}, SCase{"C:\\x", "C", "\\x"},
          SCase{"mailto:a?b#c d", "mailto", "a?b#c d"}, SCase{"file:", "file", ""}}) {
        const P<IURI> u = uri(c.text);
        EXPECT_FALSE(u->isHierarchical()) << c.text;
        EXPECT_FALSE(u->isRelative()) << c.text;
        EXPECT_EQ(str(u->getScheme()), c.scheme);
        EXPECT_EQ(str(u->getSchemeSpecificPart()), c.rest);
        EXPECT_FALSE(u->hasPath()) << c.text;
        EXPECT_EQ(str(u), c.text);
        EXPECT_THROW(u->appendPath("x"), CURIError);
        EXPECT_THROW(uri("x")->resolveAgainst(u), CURIError);
        EXPECT_FALSE(u->getParent());
    }
}

// The composed form of each parsed text; parsing it again changes nothing.
TEST(URI, ComposesWhatItParsed) {
    struct SCase {
        const char *text, *composed;
    };
    for (const SCase& c : {
             SCase{"", ""},
             {"file:///a/b.txt", "file:///a/b.txt"},
             {"file://server/share/x", "file://server/share/x"},
             {"file:/a", "file:/a"},
             {"http://host", "http://host"},
             {"http://host:/x", "http://host/x"},
             {"http://[::1]:80/", "http://[::1]:80/"},
             {"http://a@b@c/", "http://a%40b@c/"},
             {"http://h?q", "http://h?q"},
             {"http://h#f", "http://h#f"},
             {"http://h/?", "http://h/?"},
             {"http://h/#", "http://h/#"},
             {"?a:b", "?a:b"},
             {"#a#b", "#a%23b"},
             {"//host/x", "//host/x"},
             {":x", ":x"},
             {"a b/c", "a%20b/c"},
             {"x?a b?c", "x?a%20b?c"},
             {"a%2fb%20%zz%", "a%2fb%20%25zz%25"},
             {"/a/./b/../c", "/a/c"},
             {"/../../a", "/a"},
             {"/a/..", "/"},
             {"/a/.", "/a/"},
             {"a/../../b", "../b"},
             {"..", "../"},
             {".", ""},
             {"./a:b", "./a:b"},
             {".//a", ".//a"},
             {"x:/.//a", "x:/.//a"},
             {"file:////a//b//", "file:////a//b//"},
             {"http://h\xC3\xB6st/\xC3\xA4?\xC3\xA4#\xC3\xA4", "http://h%C3%B6st/%C3%A4?%C3%A4#%C3%A4"},
             {"s\xC3\xA4:x\xC3\xA4", "s%C3%A4:x%C3%A4"},
         }) {
        EXPECT_EQ(str(uri(c.text)), c.composed) << c.text;
        EXPECT_EQ(str(uri(c.composed)), c.composed) << c.text;
        EXPECT_TRUE(uri(c.text)->equals(uri(c.composed))) << c.text;
        EXPECT_FALSE(uri(c.text)->equals(uri("x:y"))) << c.text;
    }
}

TEST(URI, UnusableTextsAreShownInTheError) {
    for (const char* text :
         {"http://h:80x/", "http://h:-1/", "http://h:99999999999/", "http://[::1/", "http://[::1]8/"})
        EXPECT_EQ(tests::errorOf<CURIFormatError>([&] { uri(text); }),
                  std::string("The URI ('") + text + "') has an invalid format.");
    EXPECT_THROW(make<CURI>("http", "h", "8o", "", "/", "", ""), CURIFormatError);
}

TEST(URI, PartsAreEscapedWithTheirSets) {
    const P<IURI> u = make<CURI>("http", "host", "80", "u:/@", "a b?#%41/;:,@&=+$", "/?a b#%", "/?#");
    EXPECT_EQ(str(u), "http://u:%2F%40@host:80/a%20b%3F%23%2541/;:,@&=+$?/?a%20b%23%25#/?%23");
    EXPECT_EQ(str(u->getUnescapedPath()), "/a b?#%41/;:,@&=+$");
    EXPECT_EQ(str(u->getUnescapedQuery()), "/?a b#%");
    EXPECT_EQ(u->getPort(), 80);

    EXPECT_EQ(str(P<IURI>(make<CURI>("", "", "", "", "", "", ""))), "");
    EXPECT_EQ(str(P<IURI>(make<CURI>("file", "", "", "", "/a", "", ""))), "file:///a");
    EXPECT_EQ(str(P<IURI>(make<CURI>("http", "::1", "", "", "", "", ""))), "http://[::1]");
    const P<IURI> opaque = make<CURI>("winresicon", "", "", "", "shell32.dll,-1", "", "");
    EXPECT_EQ(str(opaque), "winresicon:shell32.dll,-1");
    EXPECT_FALSE(opaque->isHierarchical());
}

TEST(URI, EveryByteOfANameSurvives) {
    std::string name;
    for (int c = 1; c < 256; ++c)
        if (c != '/') name += static_cast<char>(c);
    name += "\xF0\x9F\x8E\xB5\xE0\xA4\xB9"; // characters that strings do not decode
    const P<IURI> u = uri("file:///folder/")->appendPath(CString::fromUTF8(name));
    EXPECT_EQ(str(u->getUnescapedPath()), "/folder/" + name);
    for (char c : str(u)) EXPECT_TRUE(c > 0x20 && c < 0x7F);
    const P<IURI> notes = uri("file:///%F0%9F%8E%B5");
    EXPECT_EQ(notes->getUnescapedPath()->getLength(), 2) << "not empty for strings";
    EXPECT_FALSE(notes->getUnescapedPath()->equals(uri("file:///%F0%9F%8E%B6")->getUnescapedPath()));
    EXPECT_EQ(str(uri(str(u))->getUnescapedPath()), "/folder/" + name);
    EXPECT_EQ(str(CURI::unescape(CURI::escape(CString::fromUTF8(name), ""))), name);
}

TEST(URI, NamesOfFiles) {
    struct SCase {
        const char *text, *name, *extension, *parent;
    };
    for (const SCase& c : {
             SCase{"file:///a/b.TXT", "b.TXT", "TXT", "file:///a/"},
             {"file:///a/b.d/", "b.d", "d", "file:///a/"},
             {"file:///a.tar.gz?q#f", "a.tar.gz", "gz", "file:///"},
             {"file:///.bashrc", ".bashrc", "", "file:///"},
             {"file:///..x.y", "..x.y", "y", "file:///"},
             {"file:///a.", "a.", "", "file:///"},
             {"file:///a.b/c", "c", "", "file:///a.b/"},
             {"file:///", "", "", "(none)"},
             {"http://h.com", "", "", "(none)"},
             {"a.b", "a.b", "b", ""},
             {"a/b", "b", "", "a/"},
             {"", "", "", "(none)"},
             {"../", "..", "", "(none)"},
             {"winresicon:a/b.dll", "", "", "(none)"},
         }) {
        EXPECT_EQ(str(uri(c.text)->getFileName()), c.name) << c.text;
        EXPECT_EQ(str(uri(c.text)->getExtension()), c.extension) << c.text;
        EXPECT_EQ(str(uri(c.text)->getParent()), c.parent) << c.text;
    }
}

struct SThree {
    const char *first, *second, *result;
};

TEST(URI, AppendsBelowItself) {
    for (const SThree& c : {
             SThree{"file:///a", "b", "file:///a/b"},
             {"file:///a/", "/b/", "file:///a/b/"},
             {"file:///", "100% #1?.wav", "file:///100%25%20%231%3F.wav"},
             {"http://h", "x", "http://h/x"},
             {"http://h/a?q#f", "x", "http://h/a/x"},
             {"", "x", "x"},
             {"a", "../b", "b"},
             {"file:///a", "", "file:///a"},
         })
        EXPECT_EQ(str(uri(c.first)->appendPath(c.second)), c.result) << c.first;
}

TEST(URI, MadeRelative) {
    for (const SThree& c : {
             SThree{"file:///a/b/c.txt", "file:///a/d/e.txt", "../b/c.txt"},
             {"file:///a/b", "file:///a/b/c", "../b"},
             {"file:///a/b/", "file:///a/b/c", ""},
             {"file:///a/b/", "file:///a/c", "b/"},
             {"file:///a/c:d", "file:///a/x", "./c:d"},
             {"file:///x/y", "file:///a/b", "file:///x/y"}, // nothing in common
             {"file:///a/b", "http://h/a/b", "file:///a/b"},
             {"http://h/a/b", "http://g/a/c", "http://h/a/b"},
             {"http://h/a/b?q#f", "http://h/a/c", "b?q#f"},
             {"a/b", "file:///a/c", "a/b"},
         })
        EXPECT_EQ(str(uri(c.first)->makeRelativeTo(uri(c.second))), c.result)
            << c.first << " to " << c.second;
}

TEST(URI, Resolved) {
    for (const SThree& c : {
             SThree{"../x", "file:///a/b/c", "file:///a/x"},
             {"../../../x", "file:///a/b", "file:///x"},
             {"", "file:///a/b", "file:///a/"},
             {"x", "http://h", "http://h/x"},
             {"/x", "http://h/a/b", "http://h/x"},
             {"//g/x", "http://h/a", "http://g/x"},
             {"http://g/x", "http://h/a", "http://g/x"},
             {"x?q#f", "http://u@h:1/a/b?r", "http://u@h:1/a/x?q#f"},
             {"../x", "a/b", "x"},
         })
        EXPECT_EQ(str(uri(c.first)->resolveAgainst(uri(c.second))), c.result)
            << c.first << " at " << c.second;
}

TEST(URI, RelativeFormResolvesBack) {
    std::mt19937 random(7);
    const std::vector<std::string> names = {"a", "b",   "c.txt", "",  "x:y", "..z",
                                            " ", "%2F", "\xFF",  "#", "?"};
    const auto generate = [&] {
        std::string text = "file:///";
        for (size_t count = random() % 5; count > 0; --count)
            text += str(CURI::escape(CString::fromUTF8(names[random() % names.size()]), "")) + "/";
        if (random() % 3) text += str(CURI::escape(CString::fromUTF8(names[random() % names.size()]), ""));
        return uri(text);
    };
    int relative = 0;
    for (int i = 0; i < 20000; ++i) {
        const P<IURI> target = generate();
        const P<IURI> base = generate();
        const P<IURI> way = target->makeRelativeTo(base);
        relative += way->isRelative();
        ASSERT_EQ(str(way->resolveAgainst(base)), str(target)) << str(way) << " at " << str(base);
        ASSERT_EQ(str(uri(str(way))->resolveAgainst(base)), str(target)) << "through the text " << str(way);
    }
    EXPECT_GT(relative, 1000);
}

} // namespace
