/*
 * Tests the XML form used to call functions in a movie. BuildInvokeXml wraps a function name and a
 * JSON array of arguments in an invoke element and always adds returntype="xml". ValueToXml
 * encodes one JSON value of each kind. ParseInvokeXml turns such text back into a name and a JSON
 * array, or into nothing when the text is not a named invoke. The parse cases mirror what callers
 * actually send, including unescaped ampersands.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "platform/movie/InvokeXml.h"

namespace {

using launcher::BuildInvokeXml;
using launcher::ParseInvokeXml;
using launcher::ValueToXml;

// Strings are escaped for all five XML special characters, and a call with no arguments still gets
// an empty arguments element.
TEST(InvokeXml, BuildsTheControlsRequestWithEscapedTexts) {
    EXPECT_EQ(BuildInvokeXml("JsCallClient", QJsonArray{"6", "a<b>&\"c'"}),
              "<invoke name=\"JsCallClient\" returntype=\"xml\"><arguments><string>6</string>"
              "<string>a&lt;b&gt;&amp;&quot;c&apos;</string></arguments></invoke>");
    EXPECT_EQ(BuildInvokeXml("quit", QJsonArray{}),
              "<invoke name=\"quit\" returntype=\"xml\"><arguments></arguments></invoke>");
}

// Numbers keep their decimal form. Booleans, null and undefined become empty elements. Array
// properties are identified by index and object properties by key.
TEST(InvokeXml, EncodesEveryValueKind) {
    const struct {
        QJsonValue value;
        const char* xml;
    } cases[] = {
        {QJsonValue(12), "<number>12</number>"},
        {QJsonValue(-0.5), "<number>-0.5</number>"},
        {QJsonValue(true), "<true/>"},
        {QJsonValue(false), "<false/>"},
        {QJsonValue(), "<null/>"},
        {QJsonValue(QJsonValue::Undefined), "<undefined/>"},
        {QJsonArray{"x", 1},
         "<array><property id=\"0\"><string>x</string></property>"
         "<property id=\"1\"><number>1</number></property></array>"},
        {QJsonObject{{"k", "v"}},
         "<object><property id=\"k\"><string>v</string></property></object>"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueToXml(c.value), QString::fromUtf8(c.xml));
}

// Only known entities are decoded: &amp; and &#38; both become "&", while "&x;" and "&#;" stay as
// written, and runs of spaces are kept.
TEST(InvokeXml, ParsesRequestsAsCallersWriteThem) {
    // Game parameters go in unescaped: a bare "&" must survive, and so must spacing.
    const auto init = ParseInvokeXml(
        "<invoke name=\"_InitGameParams\"><arguments><string>a=1&b=2  x &amp; &#38; &x; "
        "&#;</string></arguments></invoke>");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->name, "_InitGameParams");
    EXPECT_EQ(init->arguments, (QJsonArray{"a=1&b=2  x & & &x; &#;"}));

    // An empty string element stays an empty string rather than becoming null, and arrays nest
    // inside the argument list.
    const auto typed = ParseInvokeXml(
        "<invoke name=\"f\" returntype=\"xml\"><arguments><string></string><number>2.5</number>"
        "<true/><null/><string>&lt;&#65;&amp;</string><array><property id=\"0\"><false/></property>"
        "</array></arguments></invoke>");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->arguments,
              (QJsonArray{"", 2.5, true, QJsonValue(), "<A&", QJsonArray{false}}));

    // An invoke without an arguments element gives an empty argument list rather than a failure.
    const auto noArguments = ParseInvokeXml("<invoke name=\"ClientCallJs\"/>");
    ASSERT_TRUE(noArguments);
    EXPECT_TRUE(noArguments->arguments.isEmpty());
}

// Refused: empty text, text that is not XML, a root other than invoke, a missing or empty name,
// and mismatched tags inside the arguments.
TEST(InvokeXml, RejectsWhatIsNoNamedInvoke) {
    for (const char* text :
         {"", "not xml", "<call name=\"f\"/>", "<invoke/>", "<invoke name=\"\"/>",
          "<invoke name=\"f\"><arguments><string>a</arguments></invoke>"})
        EXPECT_FALSE(ParseInvokeXml(QString::fromUtf8(text))) << text;
}

}  // namespace
