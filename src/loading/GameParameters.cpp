/*
 * Parses the game parameters XML with TinyXML and fills all three values or none.
 */
#include "loading/GameParameters.h"

#include <tinyxml.h>

namespace launcher {

namespace {

// The text of the element's first child node; a child that is not text (an element,
// a comment) carries no value.
bool ChildText(const TiXmlElement& root, const char* name, std::string& value) {
    const TiXmlElement* child = root.FirstChildElement(name);
    if (!child) return false;
    const TiXmlNode* first = child->FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    // A text node with an empty value counts as missing.
    if (!text || !text->Value() || !*text->Value()) return false;
    value = text->Value();
    return true;
}

}  // namespace

GameParametersStatus ParseGameParameters(const char* body, int length, GameParameters& parameters) {
    if (!body || length <= 0) return GameParametersStatus::kNoRoot;
    // Copied so the text ends in a zero byte, as Parse reads a C string; a zero byte inside the
    // body ends the parse there.
    const std::string text(body, static_cast<std::size_t>(length));
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.FirstChildElement("root");
    if (!root) return GameParametersStatus::kNoRoot;
    // Read into a local, so parameters is untouched when a value is missing.
    GameParameters read;
    if (!ChildText(*root, "flashVars", read.flashVars) ||
        !ChildText(*root, "cdnUrl", read.cdnUrl) || !ChildText(*root, "asynUrl", read.asynUrl)) {
        return GameParametersStatus::kMissingValue;
    }
    parameters = std::move(read);
    return GameParametersStatus::kOk;
}

}  // namespace launcher
