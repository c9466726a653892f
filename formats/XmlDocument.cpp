// XmlDocument: the document text, its element index, the cursor and the edits
// that keep text and index in step.
#include "formats/XmlDocument.h"

#include "formats/XmlEncoding.h"
#include "formats/XmlEntities.h"
#include "platform/FileRead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace keltrane {
namespace {

using Handle = std::uint32_t;

// The index addresses the text with 32-bit offsets; longer texts are refused.
constexpr std::size_t kMaxTextSize = 0xFFFFFF00u;
// An end tag that does not close the innermost open element is looked for
// this deep in the open elements at most, which keeps parsing linear.
constexpr std::size_t kMaxEndTagSearch = 256;
// Written files indent two spaces per level, up to this many levels.
constexpr std::size_t kMaxIndentLevels = 32;
constexpr char kLineBreak[] = "\r\n";
constexpr std::size_t kLineBreakSize = 2;

// Parse problems, kept as bits and turned into result words after the parse.
enum ParseFlag : std::uint32_t {
    kFirstTagSyntax = 1u << 0,
    kDoctypeTagSyntax = 1u << 1,
    kExclamationTagSyntax = 1u << 2,
    kCommentTagSyntax = 1u << 3,
    kCdataSectionSyntax = 1u << 4,
    kUnendedStartTag = 1u << 5,
    kLoneEndTag = 1u << 6,
    kRootHasSibling = 1u << 7,
    kNoRootElement = 1u << 8,
    kTagSyntax = 1u << 9,
};

constexpr std::pair<ParseFlag, const char*> kParseWords[] = {
    {kFirstTagSyntax, "first_tag_syntax"},
    {kTagSyntax, "tag_syntax"},
    {kDoctypeTagSyntax, "doctype_tag_syntax"},
    {kExclamationTagSyntax, "exclamation_tag_syntax"},
    {kCommentTagSyntax, "comment_tag_syntax"},
    {kCdataSectionSyntax, "cdata_section_syntax"},
    {kUnendedStartTag, "unended_start_tag"},
    {kLoneEndTag, "lone_end_tag"},
    {kRootHasSibling, "root_has_sibling"},
    {kNoRootElement, "no_root_element"},
};

// Node flag: the element is an empty-element tag ("<a/>"); its end offsets
// then equal the end of the start tag.
constexpr std::uint8_t kEmptyTag = 1;

// One element of the index. Offsets are into the UTF-8 text. Entry 0 stands
// for the document itself: its children are the top-level elements, and the
// handle 0 means "none" for every position.
struct Node {
    std::uint32_t start = 0;     // '<' of the start tag
    std::uint32_t tagEnd = 0;    // just after the start tag's '>'
    std::uint32_t endStart = 0;  // '<' of the end tag (where the content ends)
    std::uint32_t end = 0;       // just after the end tag's '>'
    std::uint32_t nameLen = 0;
    Handle parent = 0;
    Handle firstChild = 0;
    Handle lastChild = 0;
    Handle prev = 0;
    Handle next = 0;
    std::uint8_t flags = 0;
};

// Characters that end a tag name.
constexpr std::array<bool, 256> MakeNameStops() {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view(" \t\n\r<>=\\/?!\"';")) t[c] = true;
    return t;
}
constexpr std::array<bool, 256> kNameStop = MakeNameStops();

// Characters that end an attribute name.
constexpr std::array<bool, 256> MakeAttributeStops() {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view(" \t\n\r<>=/\"'")) t[c] = true;
    return t;
}
constexpr std::array<bool, 256> kAttributeStop = MakeAttributeStops();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name the writer may put into a tag: not empty, none of the characters that
// end names, no '&' and no control character.
bool IsWritableName(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (kNameStop[c] || kAttributeStop[c] || c == '&' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// One attribute found in a start tag; offsets into the text.
struct AttributeSpan {
    std::size_t nameBegin = 0;
    std::size_t nameEnd = 0;
    std::size_t valueBegin = 0;  // value without its quotes
    std::size_t valueEnd = 0;
    std::size_t spanEnd = 0;  // just after the value and its closing quote
    bool hasValue = false;
};

// Steps through the attributes of a start tag between the tag name and the
// closing '>' (or "/>"). Quoted text is skipped as a whole, as Parse does.
class AttributeScanner {
public:
    AttributeScanner(const char* text, std::size_t from, std::size_t limit)
        : m_p(text), m_pos(from), m_limit(limit), m_lastEnd(from) {}

    bool Next(AttributeSpan& a) {
        while (true) {
            while (m_pos < m_limit && IsSpace(m_p[m_pos])) ++m_pos;
            if (m_pos >= m_limit) return false;
            char c = m_p[m_pos];
            if (c == '"' || c == '\'') {
                m_pos = AfterQuote(m_pos);
                continue;
            }
            if (kAttributeStop[static_cast<unsigned char>(c)]) {
                ++m_pos;
                continue;
            }
            a.nameBegin = m_pos;
            while (m_pos < m_limit && !kAttributeStop[static_cast<unsigned char>(m_p[m_pos])])
                ++m_pos;
            a.nameEnd = m_pos;
            a.hasValue = false;
            a.valueBegin = a.valueEnd = a.spanEnd = a.nameEnd;
            std::size_t k = m_pos;
            while (k < m_limit && IsSpace(m_p[k])) ++k;
            if (k < m_limit && m_p[k] == '=') {
                ++k;
                while (k < m_limit && IsSpace(m_p[k])) ++k;
                a.hasValue = true;
                if (k < m_limit && (m_p[k] == '"' || m_p[k] == '\'')) {
                    a.valueBegin = k + 1;
                    a.spanEnd = AfterQuote(k);
                    a.valueEnd = (a.spanEnd <= m_limit && a.spanEnd > a.valueBegin &&
                                  m_p[a.spanEnd - 1] == m_p[k])
                                     ? a.spanEnd - 1
                                     : a.spanEnd;
                } else {
                    a.valueBegin = k;
                    // An unquoted value ends where the parser would see a quote open.
                    while (k < m_limit && !IsSpace(m_p[k]) && m_p[k] != '>' && m_p[k] != '"' &&
                           m_p[k] != '\'')
                        ++k;
                    a.valueEnd = a.spanEnd = k;
                }
                m_pos = a.spanEnd;
            }
            m_lastEnd = a.spanEnd;
            return true;
        }
    }

    // Just after the last attribute (or the tag name when there is none).
    std::size_t LastEnd() const { return m_lastEnd; }

private:
    std::size_t AfterQuote(std::size_t quote) const {
        if (quote + 1 >= m_limit) return m_limit;
        const void* close = std::memchr(m_p + quote + 1, m_p[quote], m_limit - quote - 1);
        return close ? static_cast<std::size_t>(static_cast<const char*>(close) - m_p) + 1
                     : m_limit;
    }

    const char* m_p;
    std::size_t m_pos;
    std::size_t m_limit;
    std::size_t m_lastEnd;
};

// Code points of valid UTF-8: every byte that is not a continuation byte
// (10xxxxxx), counted eight bytes at a time.
std::size_t CountCodePoints(std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        std::uint64_t continuation = w & ~(w << 1) & 0x8080808080808080ULL;
        count += 8;
        if (continuation) count -= static_cast<std::size_t>(__builtin_popcountll(continuation));
    }
    for (; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

// The document's state. A document belongs to one thread at a time: even the
// const readers fill the attribute cache below.
struct XmlDocument::Impl {
    std::string text;
    std::vector<Node> nodes;  // nodes[0] is the document
    Handle parentPos = 0;
    Handle mainPos = 0;
    Handle childPos = 0;
    std::string result;
    std::uint32_t parseFlags = 0;
    bool wellFormed = false;
    // Bumped by every change of the text or the index; the attribute cache
    // below is valid only for the version it was filled at.
    std::uint64_t version = 0;
    // Attributes of the element last read, so that reading several attributes
    // of one element scans its start tag once.
    mutable Handle cachedNode = 0;
    mutable std::uint64_t cachedVersion = ~std::uint64_t{0};
    mutable std::vector<AttributeSpan> cachedSpans;

    Impl() { Parse(); }

    void AddWord(std::string_view word) {
        if (!result.empty()) result.push_back(' ');
        result.append(word);
    }

    void ResetPositions() { parentPos = mainPos = childPos = 0; }

    std::string_view NameOf(Handle h) const {
        const Node& n = nodes[h];
        return std::string_view(text).substr(n.start + 1, n.nameLen);
    }

    bool NameEquals(Handle h, const char* name, std::size_t len) const {
        const Node& n = nodes[h];
        if (len == 0) return n.nameLen == 0;
        return n.nameLen == len && std::memcmp(text.data() + n.start + 1, name, len) == 0;
    }

    // Where the attributes of element h end: its '>' or the '/' of "/>".
    std::size_t AttributeLimit(Handle h) const {
        const Node& n = nodes[h];
        std::size_t limit = n.tagEnd - 1;
        if ((n.flags & kEmptyTag) && limit >= n.start + 1 + n.nameLen + 1) --limit;
        return limit;
    }

    const std::vector<AttributeSpan>& Attributes(Handle h) const {
        if (cachedNode != h || cachedVersion != version) {
            cachedSpans.clear();
            AttributeScanner scan = ScanAttributes(h);
            AttributeSpan a;
            while (scan.Next(a)) cachedSpans.push_back(a);
            cachedNode = h;
            cachedVersion = version;
        }
        return cachedSpans;
    }

    AttributeScanner ScanAttributes(Handle h) const {
        return AttributeScanner(text.data(), nodes[h].start + 1 + nodes[h].nameLen,
                                AttributeLimit(h));
    }

    Handle Link(Handle parent, std::uint32_t start, std::uint32_t nameLen) {
        Handle h = static_cast<Handle>(nodes.size());
        Node& n = nodes.emplace_back();
        n.start = start;
        n.nameLen = nameLen;
        n.parent = parent;
        Node& p = nodes[parent];
        if (p.lastChild) {
            nodes[p.lastChild].next = h;
            n.prev = p.lastChild;
        } else {
            p.firstChild = h;
        }
        p.lastChild = h;
        return h;
    }

    // What the parse carries from one piece of markup to the next: the open
    // elements, innermost last (entry 0 is the document), and how many
    // top-level elements it has met.
    struct ParseState {
        std::vector<Handle> open{0};
        std::size_t roots = 0;
    };

    // Returned by the markup readers below when the rest of the text cannot
    // be parsed.
    static constexpr std::size_t kStopParse = std::string_view::npos;

    // Builds the element index in one pass. Open elements are kept on an
    // explicit stack, so nesting depth costs heap, never call stack.
    void Parse() {
        ClearIndex();
        ParseState state;
        const char* p = text.data();
        const std::size_t n = text.size();
        bool first = true;
        std::size_t i = 0;
        while (i < n) {
            const void* lt = std::memchr(p + i, '<', n - i);
            if (!lt) break;
            i = static_cast<std::size_t>(static_cast<const char*>(lt) - p);
            const std::uint32_t tagSyntax = first ? kFirstTagSyntax : kTagSyntax;
            first = false;
            i = ParseMarkup(i, tagSyntax, state);
            if (i == kStopParse) break;
        }
        CloseOpenElements(state.open, 1, n);
        if (state.roots == 0) parseFlags |= kNoRootElement;
        wellFormed = parseFlags == 0;
        for (const auto& [flag, word] : kParseWords)
            if (parseFlags & flag) AddWord(word);
    }

    // Empties the index down to the document entry, which spans the whole text.
    void ClearIndex() {
        ++version;
        nodes.clear();
        nodes.reserve(text.size() / 64 + 8);
        nodes.emplace_back();
        nodes[0].end = nodes[0].endStart = static_cast<std::uint32_t>(text.size());
        parseFlags = 0;
    }

    // Reads the markup that starts with the '<' at `i`; returns where the
    // parse goes on, or kStopParse. `tagSyntax` is the flag a broken tag sets
    // (the first tag of the text has its own). Inlined into the parse loop,
    // like ParseStartTag: both run for every tag, and a call each costs the
    // parse several percent.
    [[gnu::always_inline]] std::size_t ParseMarkup(std::size_t i, std::uint32_t tagSyntax, ParseState& state) {
        if (i + 1 >= text.size()) {
            parseFlags |= tagSyntax;
            return kStopParse;
        }
        const char c = text[i + 1];
        if (c == '/') return ParseEndTag(i, tagSyntax, state.open);
        if (c == '?') return SkipProcessingInstruction(i, tagSyntax);
        if (c == '!') return SkipExclamationMarkup(i, state);
        if (!kNameStop[static_cast<unsigned char>(c)]) return ParseStartTag(i, tagSyntax, state);
        // '<' followed by blank or another character that cannot start a tag.
        parseFlags |= tagSyntax;
        return i + 1;
    }

    // Just after the tag name that starts at `from`.
    std::size_t NameEnd(std::size_t from) const {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::size_t k = from;
        while (k < n && !kNameStop[static_cast<unsigned char>(p[k])]) ++k;
        return k;
    }

    // Ends the open elements above the first `keep` at offset `at`: they
    // have no end tag of their own, so their content runs up to there.
    void CloseOpenElements(std::vector<Handle>& open, std::size_t keep, std::size_t at) {
        while (open.size() > keep) {
            Node& u = nodes[open.back()];
            u.endStart = u.end = static_cast<std::uint32_t>(at);
            parseFlags |= kUnendedStartTag;
            open.pop_back();
        }
    }

    // Index in `open` of the innermost open element named like the end tag
    // whose name is p[nameStart, nameStart + nameLen); 0 when none is found
    // within kMaxEndTagSearch levels.
    std::size_t FindOpenElement(const std::vector<Handle>& open, std::size_t nameStart,
                                std::size_t nameLen) const {
        for (std::size_t s = open.size(); s > 1 && open.size() - s < kMaxEndTagSearch; --s) {
            if (NameEquals(open[s - 1], text.data() + nameStart, nameLen)) return s - 1;
        }
        return 0;
    }

    // "</name>" at `i`: closes the matching open element and any left open
    // inside it; an end tag without one is noted and passed over.
    std::size_t ParseEndTag(std::size_t i, std::uint32_t tagSyntax, std::vector<Handle>& open) {
        const char* p = text.data();
        const std::size_t n = text.size();
        const std::size_t nameStart = i + 2;
        const std::size_t k = NameEnd(nameStart);
        const void* gt = std::memchr(p + k, '>', n - k);
        if (!gt) {
            parseFlags |= tagSyntax;
            return kStopParse;
        }
        const std::size_t after = static_cast<std::size_t>(static_cast<const char*>(gt) - p) + 1;
        const std::size_t match = FindOpenElement(open, nameStart, k - nameStart);
        if (match == 0) {
            parseFlags |= kLoneEndTag;
        } else {
            CloseOpenElements(open, match + 1, i);
            Node& e = nodes[open.back()];
            e.endStart = static_cast<std::uint32_t>(i);
            e.end = static_cast<std::uint32_t>(after);
            open.pop_back();
        }
        return after;
    }

    // "<?...?>" at `i`: the XML declaration or a processing instruction, which
    // the index does not keep.
    std::size_t SkipProcessingInstruction(std::size_t i, std::uint32_t tagSyntax) {
        const std::size_t end = std::string_view(text).find("?>", i + 2);
        if (end == std::string_view::npos) {
            parseFlags |= tagSyntax;
            return kStopParse;
        }
        return end + 2;
    }

    // "<!" at `i`: a comment, a CDATA section, the document type declaration,
    // or something unknown that is skipped up to its '>'.
    std::size_t SkipExclamationMarkup(std::size_t i, const ParseState& state) {
        const std::string_view sv(text);
        if (sv.compare(i, 4, "<!--") == 0) return SkipComment(i);
        if (sv.compare(i, 9, "<![CDATA[") == 0) return SkipCdataSection(i, state.open.size() > 1);
        if (sv.compare(i, 9, "<!DOCTYPE") == 0) return SkipDoctype(i, state.roots > 0);
        parseFlags |= kExclamationTagSyntax;
        const void* gt = std::memchr(text.data() + i + 2, '>', text.size() - i - 2);
        if (!gt) return kStopParse;
        return static_cast<std::size_t>(static_cast<const char*>(gt) - text.data()) + 1;
    }

    std::size_t SkipComment(std::size_t i) {
        const std::size_t end = std::string_view(text).find("-->", i + 4);
        if (end == std::string_view::npos) {
            parseFlags |= kCommentTagSyntax;
            return kStopParse;
        }
        return end + 3;
    }

    // A CDATA section is character content, so it belongs inside the root.
    std::size_t SkipCdataSection(std::size_t i, bool insideElement) {
        const std::size_t end = std::string_view(text).find("]]>", i + 9);
        if (end == std::string_view::npos) {
            parseFlags |= kCdataSectionSyntax;
            return kStopParse;
        }
        if (!insideElement) parseFlags |= kCdataSectionSyntax;
        return end + 3;
    }

    // The document type declaration must come before the root element.
    std::size_t SkipDoctype(std::size_t i, bool afterRoot) {
        const std::size_t end = DoctypeEnd(i + 9);
        if (end == std::string_view::npos) {
            parseFlags |= kDoctypeTagSyntax;
            return kStopParse;
        }
        if (afterRoot) parseFlags |= kDoctypeTagSyntax;
        return end + 1;
    }

    // Offset of the '>' that closes a start tag whose name ends at `from`,
    // passing over quoted attribute values; the text's size when the tag is
    // not closed. `broken` is set, and the offset is that of the '<', when a
    // '<' comes first.
    std::size_t StartTagClose(std::size_t from, bool& broken) const {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::size_t j = from;
        broken = false;
        while (j < n) {
            char ch = p[j];
            if (ch == '>') return j;
            if (ch == '"' || ch == '\'') {
                const void* q = j + 1 < n ? std::memchr(p + j + 1, ch, n - j - 1) : nullptr;
                if (!q) return n;
                j = static_cast<std::size_t>(static_cast<const char*>(q) - p) + 1;
                continue;
            }
            if (ch == '<') {
                broken = true;
                return j;
            }
            ++j;
        }
        return n;
    }

    // "<name ...>" or "<name .../>" at `i`: a new element under the innermost
    // open one, which stays open until its end tag unless it is empty.
    [[gnu::always_inline]] std::size_t ParseStartTag(std::size_t i, std::uint32_t tagSyntax, ParseState& state) {
        const std::size_t k = NameEnd(i + 1);
        bool broken = false;
        const std::size_t j = StartTagClose(k, broken);
        if (j >= text.size()) {
            parseFlags |= tagSyntax;
            return kStopParse;
        }
        if (broken) {
            // A '<' inside the tag: drop the tag, go on from that '<'.
            parseFlags |= tagSyntax;
            return j;
        }
        Handle parent = state.open.back();
        if (parent == 0 && ++state.roots > 1) parseFlags |= kRootHasSibling;
        Handle h = Link(parent, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k - i - 1));
        Node& e = nodes[h];
        e.tagEnd = static_cast<std::uint32_t>(j + 1);
        if (text[j - 1] == '/' && j - 1 >= k) {
            e.flags = kEmptyTag;
            e.endStart = e.end = e.tagEnd;
        } else {
            state.open.push_back(h);
        }
        return j + 1;
    }

    // Offset of the '>' that closes a document type declaration whose keyword
    // ends at `from`; npos when it is not closed. Quoted literals, the internal
    // subset in brackets and comments inside it are skipped.
    std::size_t DoctypeEnd(std::size_t from) const {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::size_t depth = 0;
        std::size_t k = from;
        while (k < n) {
            char ch = p[k];
            if (ch == '"' || ch == '\'') {
                const void* q = k + 1 < n ? std::memchr(p + k + 1, ch, n - k - 1) : nullptr;
                if (!q) return std::string_view::npos;
                k = static_cast<std::size_t>(static_cast<const char*>(q) - p) + 1;
                continue;
            }
            if (ch == '[') {
                ++depth;
            } else if (ch == ']') {
                if (depth > 0) --depth;
            } else if (ch == '<' && depth > 0 && std::string_view(text).compare(k, 4, "<!--") == 0) {
                std::size_t end = std::string_view(text).find("-->", k + 4);
                if (end == std::string_view::npos) return std::string_view::npos;
                k = end + 3;
                continue;
            } else if (ch == '>' && depth == 0) {
                return k;
            }
            ++k;
        }
        return std::string_view::npos;
    }

    // ---- keeping the index in step with edits of the text ----

    static void Move(std::uint32_t& offset, std::int64_t delta) {
        offset = static_cast<std::uint32_t>(static_cast<std::int64_t>(offset) + delta);
    }

    void ShiftNode(Handle h, std::int64_t delta) {
        Node& n = nodes[h];
        Move(n.start, delta);
        Move(n.tagEnd, delta);
        Move(n.endStart, delta);
        Move(n.end, delta);
    }

    // Moves element `root` and everything inside it, without recursion.
    void ShiftSubtree(Handle root, std::int64_t delta) {
        Handle h = root;
        while (true) {
            ShiftNode(h, delta);
            if (nodes[h].firstChild) {
                h = nodes[h].firstChild;
                continue;
            }
            while (h != root && !nodes[h].next) h = nodes[h].parent;
            if (h == root) return;
            h = nodes[h].next;
        }
    }

    // Moves everything that follows element `from` in the text: its later
    // siblings, the end tags of its ancestors and their later siblings.
    void ShiftFollowing(Handle from, std::int64_t delta) {
        Handle h = from;
        while (h != 0) {
            for (Handle s = nodes[h].next; s; s = nodes[s].next) ShiftSubtree(s, delta);
            Handle parent = nodes[h].parent;
            if (parent == 0) break;
            Move(nodes[parent].endStart, delta);
            Move(nodes[parent].end, delta);
            h = parent;
        }
        Move(nodes[0].endStart, delta);
        Move(nodes[0].end, delta);
    }

    std::size_t Depth(Handle h) const {
        std::size_t d = 0;
        for (; h != 0; h = nodes[h].parent) ++d;
        return d;
    }

    static std::string Indent(std::size_t levels) {
        return std::string(std::min(levels, kMaxIndentLevels) * 2, ' ');
    }

    // Appends "<name/>" at the current level: after the main position, or as
    // the first element of the level when there is none. The text is indented
    // two spaces per level with a line break before each element.
    bool AddElement(std::string_view name) {
        if (!IsWritableName(name)) return false;
        const Handle parent = parentPos;
        const Handle main = mainPos;
        const std::size_t depth = Depth(parent);
        const std::string indent = Indent(depth);
        std::string tag;
        tag.reserve(name.size() + 3);
        tag.append("<").append(name).append("/>");
        if (text.size() + tag.size() + 2 * indent.size() + name.size() + 16 > kMaxTextSize)
            return false;

        Handle h = static_cast<Handle>(nodes.size());
        nodes.emplace_back();
        // nodes may have moved: the helpers take references only after emplace_back.
        std::size_t newStart = 0;
        if (main != 0) {
            newStart = InsertAfterSibling(parent, main, h, tag, indent);
        } else if (Handle first = nodes[parent].firstChild; first != 0) {
            newStart = InsertBeforeFirst(parent, first, h, tag, indent);
        } else if (parent == 0) {
            newStart = AppendFirstTopLevel(h, tag);
        } else if (nodes[parent].flags & kEmptyTag) {
            newStart = OpenEmptyParent(parent, h, tag, indent, Indent(depth - 1));
        } else {
            newStart = InsertIntoContent(parent, h, tag, indent, Indent(depth - 1));
        }
        ++version;
        Node& n = nodes[h];
        n.parent = parent;
        n.start = static_cast<std::uint32_t>(newStart);
        n.tagEnd = n.endStart = n.end = static_cast<std::uint32_t>(newStart + tag.size());
        n.nameLen = static_cast<std::uint32_t>(name.size());
        n.flags = kEmptyTag;
        mainPos = h;
        childPos = 0;
        return true;
    }

    // The next sibling of element `main`, on its own line. Returns where the
    // new element's tag starts; the helpers below do the same.
    std::size_t InsertAfterSibling(Handle parent, Handle main, Handle h, const std::string& tag,
                                   const std::string& indent) {
        std::string ins = kLineBreak + indent + tag;
        std::size_t pos = nodes[main].end;
        text.insert(pos, ins);
        ShiftFollowing(main, static_cast<std::int64_t>(ins.size()));
        Handle next = nodes[main].next;
        nodes[h].prev = main;
        nodes[h].next = next;
        nodes[main].next = h;
        if (next) {
            nodes[next].prev = h;
        } else {
            nodes[parent].lastChild = h;
        }
        return pos + kLineBreakSize + indent.size();
    }

    // The new first element of a level that already has `first`.
    std::size_t InsertBeforeFirst(Handle parent, Handle first, Handle h, const std::string& tag,
                                  const std::string& indent) {
        std::string ins = tag + kLineBreak + indent;
        std::size_t pos = nodes[first].start;
        text.insert(pos, ins);
        ShiftSubtree(first, static_cast<std::int64_t>(ins.size()));
        ShiftFollowing(first, static_cast<std::int64_t>(ins.size()));
        nodes[h].next = first;
        nodes[first].prev = h;
        nodes[parent].firstChild = h;
        return pos;
    }

    // The first element of the document, at its end on a line of its own.
    std::size_t AppendFirstTopLevel(Handle h, const std::string& tag) {
        std::string ins;
        if (!text.empty() && text.back() != '\n') ins = kLineBreak;
        ins += tag + kLineBreak;
        std::size_t pos = text.size();
        text.append(ins);
        Move(nodes[0].endStart, static_cast<std::int64_t>(ins.size()));
        Move(nodes[0].end, static_cast<std::int64_t>(ins.size()));
        nodes[0].firstChild = nodes[0].lastChild = h;
        return pos + ins.size() - tag.size() - kLineBreakSize;
    }

    // The first child of an empty-element tag: "<p/>" becomes "<p>" child "</p>",
    // the end tag indented by `outer`.
    std::size_t OpenEmptyParent(Handle parent, Handle h, const std::string& tag,
                                const std::string& indent, const std::string& outer) {
        Node& pn = nodes[parent];
        std::string pname(NameOf(parent));
        std::string ins;
        ins.reserve(indent.size() + tag.size() + outer.size() + pname.size() + 2 * kLineBreakSize + 4);
        ins.append(">").append(kLineBreak).append(indent).append(tag).append(kLineBreak);
        ins.append(outer).append("</").append(pname).append(">");
        // Every '/' before the '>' goes, or "<p//>" would stay self-closing.
        std::size_t pos = pn.tagEnd - 2;
        while (pos > pn.start + 1 + pn.nameLen && text[pos - 1] == '/') --pos;
        const std::size_t removed = pn.tagEnd - pos;
        text.replace(pos, removed, ins);
        std::int64_t delta = static_cast<std::int64_t>(ins.size()) - static_cast<std::int64_t>(removed);
        pn.flags &= static_cast<std::uint8_t>(~kEmptyTag);
        pn.tagEnd = static_cast<std::uint32_t>(pos + 1);
        pn.end = static_cast<std::uint32_t>(pos + ins.size());
        pn.endStart = static_cast<std::uint32_t>(pn.end - pname.size() - 3);
        ShiftFollowing(parent, delta);
        pn.firstChild = pn.lastChild = h;
        return pos + 1 + kLineBreakSize + indent.size();
    }

    // The first child of an element with start and end tag: blank content is
    // replaced, other content is kept before the child.
    std::size_t InsertIntoContent(Handle parent, Handle h, const std::string& tag,
                                  const std::string& indent, const std::string& outer) {
        Node& pn = nodes[parent];
        std::size_t from = pn.tagEnd;
        std::size_t to = pn.endStart;
        bool blank = std::all_of(text.begin() + from, text.begin() + to, IsSpace);
        if (!blank) from = to;
        std::string ins = kLineBreak + indent + tag + kLineBreak + outer;
        text.replace(from, to - from, ins);
        std::int64_t delta = static_cast<std::int64_t>(ins.size()) - static_cast<std::int64_t>(to - from);
        Move(pn.endStart, delta);
        Move(pn.end, delta);
        ShiftFollowing(parent, delta);
        pn.firstChild = pn.lastChild = h;
        return from + kLineBreakSize + indent.size();
    }

    bool SetAttribute(std::string_view name, std::string_view value) {
        if (mainPos == 0 || !IsWritableName(name)) return false;
        std::string quoted;
        quoted.reserve(value.size() + 2);
        quoted.push_back('"');
        xml::AppendEscapedValue(quoted, value);
        quoted.push_back('"');
        if (text.size() + quoted.size() + name.size() + 2 > kMaxTextSize) return false;

        AttributeScanner scan = ScanAttributes(mainPos);
        AttributeSpan a;
        std::size_t from = 0;
        std::size_t to = 0;
        std::string ins;
        bool found = false;
        while (scan.Next(a)) {
            if (std::string_view(text).substr(a.nameBegin, a.nameEnd - a.nameBegin) == name) {
                found = true;
                break;
            }
        }
        if (found && a.hasValue) {
            // Replace the old value with its quotes (if it had them).
            from = (a.valueBegin > 0 && (text[a.valueBegin - 1] == '"' || text[a.valueBegin - 1] == '\''))
                       ? a.valueBegin - 1
                       : a.valueBegin;
            to = a.spanEnd;
            ins = std::move(quoted);
        } else if (found) {
            from = to = a.nameEnd;
            ins = "=" + quoted;
        } else {
            from = to = scan.LastEnd();
            ins.reserve(name.size() + quoted.size() + 2);
            ins.append(" ").append(name).append("=").append(quoted);
        }
        text.replace(from, to - from, ins);
        ++version;
        const std::int64_t delta = static_cast<std::int64_t>(ins.size()) - static_cast<std::int64_t>(to - from);
        Node& n = nodes[mainPos];
        Move(n.tagEnd, delta);
        Move(n.endStart, delta);
        Move(n.end, delta);
        for (Handle c = n.firstChild; c; c = nodes[c].next) ShiftSubtree(c, delta);
        ShiftFollowing(mainPos, delta);
        return true;
    }

    bool Replace(std::string newText) {
        if (newText.size() > kMaxTextSize) {
            text.clear();
            Parse();
            ResetPositions();
            AddWord("text_too_large");
            return false;
        }
        // A byte-order mark is no part of the text: kept, it would be written
        // out as a mark by SaveFile and dropped again by the next load.
        while (newText.compare(0, 3, "\xEF\xBB\xBF") == 0) newText.erase(0, 3);
        text = std::move(newText);
        Parse();
        ResetPositions();
        return wellFormed;
    }
};

XmlDocument::XmlDocument() : m_impl(new Impl) { m_impl->result.clear(); }

XmlDocument::~XmlDocument() { delete m_impl; }

bool XmlDocument::LoadFile(const std::string& path, std::size_t maxBytes) {
    m_impl->result.clear();
    std::string bytes;
    const platform::FileReadResult read =
        platform::ReadRegularFile(path, std::min(maxBytes, kMaxTextSize), bytes);
    if (!read.ok()) {
        m_impl->Replace(std::string());
        m_impl->result.clear();
        m_impl->AddWord("file_error");
        m_impl->AddWord(platform::DescribeReadError(read));
        return false;
    }
    return LoadBytes(bytes);
}

bool XmlDocument::LoadBytes(std::string_view bytes) {
    xml::DecodeReport report;
    std::string decoded = xml::DecodeXmlBytes(bytes, report);
    Impl& d = *m_impl;
    d.result.clear();
    d.AddWord("read");
    d.AddWord(std::to_string(CountCodePoints(decoded)));
    d.AddWord(report.encoding);
    if (report.bom) d.AddWord("bom");
    if (report.sniffedUtf16) d.AddWord("utf16_detection");
    if (report.defaultedUtf8) d.AddWord("utf8_detection");
    if (report.unknownEncoding) d.AddWord("unknown_encoding");
    if (report.fellBackTo1252) d.AddWord("windows1252_fallback");
    if (report.nulsRemoved) {
        d.AddWord("nulls_removed");
        d.AddWord(std::to_string(report.nulsRemoved));
    }
    if (report.endianSwap) d.AddWord("endian_swap");
    if (report.encoding != "UTF-8") {
        d.AddWord("converted_to");
        d.AddWord("UTF-8");
    }
    if (report.truncated) d.AddWord("truncation_error");
    if (report.replaced) {
        d.AddWord("invalid_replaced");
        d.AddWord(std::to_string(report.replaced));
    }
    std::string words = std::move(d.result);
    bool ok = d.Replace(std::move(decoded));
    std::string parseWords = std::move(d.result);
    d.result = std::move(words);
    if (!parseWords.empty()) d.AddWord(parseWords);
    return ok;
}

bool XmlDocument::SetDocumentText(std::string_view text) {
    m_impl->result.clear();
    return m_impl->Replace(std::string(text));
}

bool XmlDocument::FindElement(std::string_view name) {
    Impl& d = *m_impl;
    Handle h = d.mainPos ? d.nodes[d.mainPos].next : d.nodes[d.parentPos].firstChild;
    for (; h; h = d.nodes[h].next) {
        if (d.NameEquals(h, name.data(), name.size())) {
            d.mainPos = h;
            d.childPos = 0;
            return true;
        }
    }
    return false;
}

bool XmlDocument::FindElement() {
    Impl& d = *m_impl;
    Handle h = d.mainPos ? d.nodes[d.mainPos].next : d.nodes[d.parentPos].firstChild;
    if (!h) return false;
    d.mainPos = h;
    d.childPos = 0;
    return true;
}

bool XmlDocument::EnterElement() {
    Impl& d = *m_impl;
    if (d.mainPos == 0) return false;
    d.parentPos = d.mainPos;
    d.mainPos = d.childPos;
    d.childPos = 0;
    return true;
}

bool XmlDocument::LeaveElement() {
    Impl& d = *m_impl;
    if (d.parentPos == 0) return false;
    d.childPos = d.mainPos;
    d.mainPos = d.parentPos;
    d.parentPos = d.nodes[d.parentPos].parent;
    return true;
}

std::string XmlDocument::GetAttribute(std::string_view name) const {
    const Impl& d = *m_impl;
    std::string value;
    if (d.mainPos == 0) return value;
    const std::string_view text(d.text);
    for (const AttributeSpan& a : d.Attributes(d.mainPos)) {
        if (a.nameEnd - a.nameBegin == name.size() &&
            std::memcmp(text.data() + a.nameBegin, name.data(), name.size()) == 0) {
            xml::AppendDecodedValue(value, text.substr(a.valueBegin, a.valueEnd - a.valueBegin));
            break;
        }
    }
    return value;
}

std::string XmlDocument::GetTagName() const {
    const Impl& d = *m_impl;
    return d.mainPos ? std::string(d.NameOf(d.mainPos)) : std::string();
}

std::vector<std::string> XmlDocument::GetAttributeNames() const {
    const Impl& d = *m_impl;
    std::vector<std::string> names;
    if (d.mainPos == 0) return names;
    const auto& spans = d.Attributes(d.mainPos);
    names.reserve(spans.size());
    for (const AttributeSpan& a : spans) names.emplace_back(d.text, a.nameBegin, a.nameEnd - a.nameBegin);
    return names;
}

bool XmlDocument::AddElement(std::string_view name) { return m_impl->AddElement(name); }

bool XmlDocument::SetAttribute(std::string_view name, std::string_view value) {
    return m_impl->SetAttribute(name, value);
}

bool XmlDocument::SaveFile(const std::string& path) {
    Impl& d = *m_impl;
    d.result.clear();
    std::string encoding = xml::FindXmlDeclarationEncoding(d.text);
    std::string bytes;
    std::size_t lost = 0;
    if (!xml::EncodeFromUtf8(d.text, encoding, bytes, lost)) {
        d.AddWord("unknown_encoding");
        encoding.clear();
    }
    d.AddWord("write");
    d.AddWord(std::to_string(bytes.size()));
    d.AddWord(encoding.empty() ? "UTF-8" : encoding);
    if (!encoding.empty() && xml::ClassifyEncoding(encoding) != xml::EncodingKind::Utf8) {
        d.AddWord("converted_from");
        d.AddWord("UTF-8");
    }
    if (lost) {
        d.AddWord("conversion_loss");
        d.AddWord(std::to_string(lost));
    }

    auto fail = [&](int err) {
        d.AddWord("file_error");
        d.AddWord(std::strerror(err));
        return false;
    };
    auto writeAll = [&](int fd) -> int {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += static_cast<std::size_t>(w);
        }
        return 0;
    };

    // An existing file is replaced only once the new contents are complete on
    // disk (written beside it, then renamed over it), so a full disk or a
    // failed write never leaves a truncated file behind.
    struct stat st {};
    std::string target = path;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        std::string temp = target + ".XXXXXX";
        int fd = ::mkstemp(temp.data());
        if (fd >= 0) {
            int err = writeAll(fd);
            if (::fchmod(fd, st.st_mode & 07777) != 0) {
                // The new file keeps mkstemp's private mode; its contents are what matter.
            }
            if (err == 0 && ::fsync(fd) != 0) err = errno;
            if (::close(fd) != 0 && err == 0) err = errno;
            if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
            if (err != 0) {
                ::unlink(temp.c_str());
                return fail(err);
            }
            return true;
        }
        // The folder is not writable: fall through and write the file in place.
    }
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return fail(errno);
    int err = writeAll(fileno(f));
    if (std::fclose(f) != 0 && err == 0) err = errno;
    if (err != 0) return fail(err);
    return true;
}

const std::string& XmlDocument::GetDocumentText() const { return m_impl->text; }

const std::string& XmlDocument::GetResult() const { return m_impl->result; }

bool XmlDocument::IsWellFormed() const { return m_impl->wellFormed; }

}  // namespace keltrane
