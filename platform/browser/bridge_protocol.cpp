/*
 * Translates between the script's text and typed requests and answers. ParseBridgeRequest() splits
 * the text into fields, and a ValueReader hands them out in order: the verb, the element, then
 * what the verb needs. Faults are only collected on the way, and one test at the end refuses the
 * request. FormatBridgeAnswer() goes the other way with one FormatValue call per value.
 */
#include "platform/browser/bridge_protocol.h"

#include <fmt/core.h>

#include "platform/os/hex.h"
#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel::browser {
namespace {

std::optional<com::VARIANT> ParseText(std::string_view encoded) {
    std::string text;
    // Each round moves the plain text before an escape and the decoded byte, then drops both from
    // the input. Hello%20there adds "Hello" and a blank, and leaves "there" for the last append.
    for (size_t escape = 0; (escape = encoded.find('%')) != std::string_view::npos;) {
        const auto byte = HexToArray<1>(encoded.substr(escape + 1, 2));
        if (!byte) return std::nullopt;
        text.append(encoded.substr(0, escape)).append(AsText(*byte));
        encoded.remove_prefix(escape + 3);
    }
    // Converted only once all bytes are together, because one character may be spread over several
    // escapes.
    return NarrowToWide(text.append(encoded));
}

std::optional<com::VARIANT> ParseValue(std::string_view field) {
    if (field == "e") return com::VARIANT();
    if (field == "b0" || field == "b1") return field == "b1";
    if (field.starts_with('s')) return ParseText(field.substr(1));
    double number = 0;
    const auto [end, error] = std::from_chars(field.begin() + 1, field.end(), number);
    // The number must fill the field, so n1.5 is read and n1.5x is refused.
    if (field.starts_with('n') && error == std::errc() && end == field.end()) return number;
    return std::nullopt;
}

// One overload for each kind of value, for std::visit. The `auto` one takes the numbers; bool has
// its own, which wins over the template on an exact match.
struct FormatValue {
    std::string operator()(std::monostate /*empty*/) const { return "e"; }
    std::string operator()(const com::ComPtr<com::IUnknown>& /*object*/) const { return "e"; }
    std::string operator()(bool flag) const { return flag ? "b1" : "b0"; }
    std::string operator()(auto number) const { return fmt::format("n{}", number); }

    std::string operator()(const com::BSTR& text) const {
        std::string field = "s";
        for (const char c : WideToNarrow(text)) {
            // A blank becomes %20, so a text can't break into two fields. The cast keeps a byte
            // above 7F at two digits.
            field += IsLetter(c) || IsDigit(c) ? std::string(1, c) : fmt::format("%{:02X}", uint8_t(c));
        }
        return field;
    }
};

// Takes values front to back. One that is missing or has the wrong type fails the reader for good.
class ValueReader {
public:
    explicit ValueReader(std::string_view text) : m_fields(Split(text, ' ')) {}

    // Past the end, or on a bad field, this gives an empty value and sets the fault, so callers
    // can carry on.
    com::VARIANT Any() {
        const auto value = HasMore() ? ParseValue(m_fields[m_next++]) : std::nullopt;
        m_ok = m_ok && value;
        return value.value_or(com::VARIANT());
    }

    template <typename T>
    T Next() {
        T value{};
        // Numbers arrive as doubles, so an integer argument depends on this conversion, and one
        // that fails is a fault of the request.
        if (Failed(com::ChangeType(Any(), value))) m_ok = false;
        return value;
    }

    std::string Text() { return WideToNarrow(Next<com::BSTR>()); }
    bool HasMore() const { return m_next < m_fields.size(); }
    void Require(bool condition) { m_ok = m_ok && condition; }
    bool Ok() const { return m_ok; }

private:
    std::vector<std::string_view> m_fields;
    size_t m_next = 0;
    bool m_ok = true;
};

BridgeRequest::Create ReadCreate(ValueReader& in) {
    const auto clsid = com::GUID::Parse(in.Text());
    in.Require(clsid.has_value());
    BridgeRequest::Create create{.clsid = clsid.value_or(com::CLSID())};
    while (in.HasMore()) {
        const std::string name = in.Text();
        // The name is read in a statement of its own, since the order in which call arguments are
        // evaluated isn't fixed. A name without a value makes Any() fail.
        create.parameters.Write(name, in.Any());
    }
    return create;
}

BridgeRequest::Invoke ReadInvoke(ValueReader& in) {
    // Braces evaluate from left to right, so the member is read before the kind. Parentheses would
    // not promise that.
    BridgeRequest::Invoke invoke{.member = in.Next<int32_t>(), .kind = com::InvokeKind(in.Next<uint16_t>())};
    // The cast accepts any 16-bit number, so the range is tested afterwards.
    in.Require(invoke.kind <= com::InvokeKind::PropertyPut);
    while (in.HasMore()) invoke.parameters.arguments.push_back(in.Any());
    return invoke;
}

}  // namespace

std::optional<BridgeRequest> ParseBridgeRequest(std::string_view text) {
    ValueReader in(text);
    const std::string verb = in.Text();
    BridgeRequest request{.element = in.Next<uint32_t>()};
    if (verb == "create") {
        request.action = ReadCreate(in);
    } else if (verb == "place") {
        // Relies on the same left-to-right order of braces for x, y, width and height.
        request.action = BridgeRequest::Place{{in.Next<int>(), in.Next<int>(), in.Next<int>(), in.Next<int>()}};
    } else if (verb == "describe") {
        request.action = BridgeRequest::Describe();
    } else if (verb == "invoke") {
        request.action = ReadInvoke(in);
    } else {
        // Any verb not matched above ends here, and all but "remove" fail.
        in.Require(verb == "remove");
        request.action = BridgeRequest::Remove();
    }
    // Fields left over are a fault too: "sdescribe n1 n2" is refused.
    if (!in.Ok() || in.HasMore()) return std::nullopt;
    return request;
}

// A success that returns true reads "n0 b1".
std::string FormatBridgeAnswer(HRESULT result, const Values& values) {
    std::string answer = FormatValue()(result);
    for (const com::VARIANT& value : values) answer += ' ' + std::visit(FormatValue(), value);
    return answer;
}

}  // namespace qel::browser
