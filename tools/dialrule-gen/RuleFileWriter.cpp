/*
 * Turns the rule lists of a TRuleFileContent into DialRule.xml text on a caller's stream.
 * WriteRuleFile emits a fixed sequence of sections: IP prefixes, short numbers, area codes, mobile
 * segments and network numbers, each as one container element with one self-closing child per
 * entry. Every attribute value goes through Attribute and XmlAttributeText, so list text never
 * ends a quoted value early.
 */
#include "tools/dialrule-gen/RuleFileWriter.h"

namespace dialrule_gen {

// Escapes only the four characters that could close the double-quoted value or start markup;
// anything else, including UTF-8 bytes and apostrophes, is copied unchanged. For example, a "b" &
// c becomes a &quot;b&quot; &amp; c.
std::string XmlAttributeText(const std::string& text) {
    std::string out;
    // The output is at least as long as the input, so this avoids most regrowth when nothing needs
    // escaping.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {
// Builds ' name="value"' with its leading space, so calls can be chained straight after an element
// name.
std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + XmlAttributeText(value) + "\"";
}
}  // namespace

void WriteRuleFile(const TRuleFileContent& content, std::ostream& out) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // SourceNote is written as is, without XmlAttributeText, because it is comment text rather
    // than an attribute.
    out << "<!-- " << content.SourceNote << " -->\n";
    out << "<DialRule>\n  <IPPrefixs>\n";
    for (const TCodeName& e : content.IPPrefixes) {
        out << "    <IPPrefix" << Attribute("IPPrefix", e.Code) << Attribute("ServiceName", e.Name)
            << "/>\n";
    }
    out << "  </IPPrefixs>\n  <ShortTelNos>\n";
    for (const TCodeName& e : content.ShortNumbers) {
        out << "    <ShortTelNo" << Attribute("ShortTelNo", e.Code)
            << Attribute("ServiceName", e.Name) << "/>\n";
    }
    out << "  </ShortTelNos>\n  <AreaCodes>\n";
    for (const TAreaRow& e : content.AreaCodes) {
        out << "    <AreaCode" << Attribute("AreaCode", e.AreaCode)
            << Attribute("TelLength", std::to_string(e.TelLength))
            << Attribute("Province", e.Province) << Attribute("City", e.City) << "/>\n";
    }
    // The mobile number length is a single value for the whole list, so it goes on the container
    // element rather than on each segment.
    out << "  </AreaCodes>\n  <MobilCodeSegs"
        << Attribute("TelLength", std::to_string(content.MobileNumberLength)) << ">\n";
    for (const TCodeName& e : content.MobileSegments) {
        out << "    <MobilCodeSeg" << Attribute("CodeSeg", e.Code)
            << Attribute("ServiceName", e.Name) << "/>\n";
    }
    out << "  </MobilCodeSegs>\n  <iNets>\n";
    for (const TNetworkNumber& e : content.NetworkNumbers) {
        out << "    <iNet" << Attribute("CodeSeg", e.Code)
            << Attribute("TelLength", std::to_string(e.TelLength))
            << Attribute("ServiceName", e.Name) << "/>\n";
    }
    out << "  </iNets>\n</DialRule>\n";
}

}  // namespace dialrule_gen
