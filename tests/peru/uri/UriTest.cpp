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
    const std::pair<P<IString>, const char*> parts[] = {
        {u->getScheme(), "http"},   {u->getAuthority(), "user@host:8080"},
        {u->getUserInfo(), "user"}, {u->getHost(), "host"},
        {u->getPath(), "/a/b"},     {u->getQuery(), "x=1"},
        {u->getFragment(), "f"},    {u->getSchemeSpecificPart(), "//user@host:8080/a/b?x=1#f"}};
    for (const auto& [part, expected] : parts) EXPECT_EQ(str(part), expected);
    EXPECT_EQ(u->getPort(), 8080);
    EXPECT_EQ(str(u->getPortText()), "8080");
    EXPECT_TRUE(uri("http://h:0/")->hasPort() && !uri("http://h/")->hasPort());
    EXPECT_EQ(str(u->getObjectDesc()), str(u));
    EXPECT_TRUE(u->hasFragment() && u->hasSchemeSpecificPart());
    EXPECT_FALSE(uri("x")->hasFragment() || uri("")->hasSchemeSpecificPart());
    EXPECT_TRUE(u->isHierarchical());
    EXPECT_FALSE(u->isRelative());
}

TEST(URI, OpaqueOnesKeepTheirRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"winresicon", "shell32.dll,-1"}, {"C", "\\x"}, {"mailto", "a?b#c d"}, {"file", ""}};
    for (const auto& [scheme, rest] : cases) {
        const P<IURI> u = uri(scheme + ":" + rest);
        EXPECT_FALSE(u->isHierarchical() || u->isRelative() || u->hasPath() || u->getParent()) << scheme;
        EXPECT_EQ(str(u->getScheme()), scheme);
        EXPECT_EQ(str(u->getSchemeSpecificPart()), rest);
        EXPECT_EQ(str(u), scheme + ":" + rest);
        EXPECT_THROW(u->appendPath("x"), CURIError);
        EXPECT_THROW(uri("x")->resolveAgainst(u), CURIError);
    }
}

// The composed form of each parsed text; parsing it again changes nothing.
TEST(URI, ComposesWhatItParsed) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"http://host:/x", "http://host/x"},
        {"http://a@b@c/", "http://a%40b@c/"},
        {"#a#b", "#a%23b"},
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
        {"http://h\xC3\xB6st/\xC3\xA4?\xC3\xA4#\xC3\xA4", "http://h%C3%B6st/%C3%A4?%C3%A4#%C3%A4"},
        {"s\xC3\xA4:x\xC3\xA4", "s%C3%A4:x%C3%A4"},
    };
    for (const char* same : {"", "file:///a/b.txt", "file://server/share/x", "file:/a", "http://host",
                             "http://[::1]:80/", "http://h?q", "http://h#f", "http://h/?", "http://h/#",
                             "?a:b", "//host/x", ":x", "./a:b", ".//a", "x:/.//a", "file:////a//b//"})
        cases.emplace_back(same, same);
    for (const auto& [text, composed] : cases) {
        EXPECT_EQ(str(uri(text)), composed) << text;
        EXPECT_EQ(str(uri(composed)), composed) << text;
        EXPECT_TRUE(uri(text)->equals(uri(composed))) << text;
        EXPECT_FALSE(uri(text)->equals(uri("x:y"))) << text;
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
    for (const char* host : {"::1", "[::1]"})
        EXPECT_EQ(str(P<IURI>(make<CURI>("http", host, "", "", "", "", ""))), "http://[::1]");
    EXPECT_EQ(str(CURI::getFileURI("C:\\a\\b.txt")), "file:///C:/a/b.txt");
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
    for (const auto& [text, name, extension, parent] : std::initializer_list<std::array<const char*, 4>>{
             {"file:///a/b.TXT", "b.TXT", "TXT", "file:///a/"},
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
        EXPECT_EQ(str(uri(text)->getFileName()), name) << text;
        EXPECT_EQ(str(uri(text)->getExtension()), extension) << text;
        EXPECT_EQ(str(uri(text)->getParent()), parent) << text;
    }
}

TEST(URI, AppendedMadeRelativeAndResolved) {
    using Operation = P<IURI> (*)(const P<IURI>&, const char*);
    const Operation append = [](const P<IURI>& u, const char* path) { return u->appendPath(path); };
    const Operation shorten = [](const P<IURI>& u, const char* base) { return u->makeRelativeTo(uri(base)); };
    const Operation resolve = [](const P<IURI>& u, const char* base) { return u->resolveAgainst(uri(base)); };
    const std::tuple<Operation, const char*, const char*, const char*> cases[] = {
        {append, "file:///a", "b", "file:///a/b"},
        {append, "file:///a/", "/b/", "file:///a/b/"},
        {append, "file:///", "100% #1?.wav", "file:///100%25%20%231%3F.wav"},
        {append, "http://h", "x", "http://h/x"},
        {append, "http://h/a?q#f", "x", "http://h/a/x"},
        {append, "", "x", "x"},
        {append, "a", "../b", "b"},
        {append, "file:///a", "", "file:///a"},
        {shorten, "file:///a/b/c.txt", "file:///a/d/e.txt", "../b/c.txt"},
        {shorten, "file:///a/b", "file:///a/b/c", "../b"},
        {shorten, "file:///a/b/", "file:///a/b/c", ""},
        {shorten, "file:///a/b/", "file:///a/c", "b/"},
        {shorten, "file:///a/c:d", "file:///a/x", "./c:d"},
        {shorten, "file:///x/y", "file:///a/b", "file:///x/y"}, // nothing in common
        {shorten, "file:///a/b", "http://h/a/b", "file:///a/b"},
        {shorten, "http://h/a/b", "http://g/a/c", "http://h/a/b"},
        {shorten, "http://h/a/b?q#f", "http://h/a/c", "b?q#f"},
        {shorten, "a/b", "file:///a/c", "a/b"},
        {shorten, "a/b", "a/c", "a/b"},
        {shorten, "x:/a/b", "x:a/c", "x:/a/b"},
        {resolve, "../x", "file:///a/b/c", "file:///a/x"},
        {resolve, "../../../x", "file:///a/b", "file:///x"},
        {resolve, "", "file:///a/b", "file:///a/"},
        {resolve, "x", "http://h", "http://h/x"},
        {resolve, "/x", "http://h/a/b", "http://h/x"},
        {resolve, "//g/x", "http://h/a", "http://g/x"},
        {resolve, "http://g/x", "http://h/a", "http://g/x"},
        {resolve, "x?q#f", "http://u@h:1/a/b?r", "http://u@h:1/a/x?q#f"},
        {resolve, "../x", "a/b", "x"},
    };
    for (const auto& [operation, first, second, result] : cases)
        EXPECT_EQ(str(operation(uri(first), second)), result) << first << " and " << second;
    EXPECT_EQ(str(uri("x:/a")->makeRelativeTo(nullptr)), "x:/a");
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
