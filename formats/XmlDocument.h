// XmlDocument: the cursor-style XML reader and writer behind every XML file the
// program reads or writes (catalogue, layouts, profile and macro files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileRead.h"

namespace keltrane {

// Texts are UTF-8 in memory. Positions always refer to the current level: the
// children of the parent position, or the top level when there is none.
// Nothing throws; every operation reports failure through its result.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Reads the file, decodes it (byte-order mark, declared encoding, UTF-8
    // by default and Windows-1252 when undeclared bytes are not UTF-8),
    // replaces the text, resets the positions and parses. True only when the
    // file was read and the document is well formed; a file that cannot be
    // read leaves an empty document and "file_error" in the result. Only a
    // regular file of at most `maxBytes` bytes is read; anything else (a
    // directory, FIFO or device, a larger file) is refused without waiting.
    bool LoadFile(const std::string& path, std::size_t maxBytes = platform::kMaxXmlFileBytes);

    // LoadFile's work on bytes already in memory: decodes them the same way,
    // replaces the text, resets the positions and parses. Returns whether the
    // document is well formed.
    bool LoadBytes(std::string_view bytes);

    // Replaces the text, clears the result, parses and resets the positions.
    // Returns whether the new text is well formed.
    bool SetDocumentText(std::string_view text);

    // Searches forward from the element after the main position (from the
    // first element of the level when there is none) for an element of the
    // current level named exactly `name`. On failure nothing moves.
    bool FindElement(std::string_view name);

    // Like FindElement, but takes the next element of the current level
    // whatever its name. False (nothing moves) when there is none.
    bool FindElement();

    // The main position becomes the parent; the next FindElement searches its
    // children from the first. False (nothing moves) when there is no main position.
    bool EnterElement();

    // Back to the parent level; the element left becomes the main position.
    // False when there is no parent position.
    bool LeaveElement();

    // Decoded value of the attribute of the element at the main position;
    // empty when there is no main position or no such attribute.
    std::string GetAttribute(std::string_view name) const;

    // Tag name of the element at the main position; empty when there is none.
    std::string GetTagName() const;

    // Names of the attributes of the element at the main position, in document
    // order; empty when there is no main position.
    std::vector<std::string> GetAttributeNames() const;

    // Appends an empty element at the current level after the main position
    // (as first child right after EnterElement) and makes it the main position.
    bool AddElement(std::string_view name);

    // Adds or replaces an attribute of the element at the main position; the
    // five special characters of the value are escaped.
    bool SetAttribute(std::string_view name, std::string_view value);

    // Writes the text in the encoding its declaration names (UTF-8 when none),
    // without byte-order mark. True when the whole text was written; an
    // existing file is replaced only once the new contents are complete.
    // Characters the encoding cannot hold are written as '?' and reported
    // as "conversion_loss" in the result.
    bool SaveFile(const std::string& path);

    // The whole document text (UTF-8) as it would be written.
    const std::string& GetDocumentText() const;

    // Words describing what the last load, parse or save found (diagnostics only).
    const std::string& GetResult() const;

    // Whether the last parse found exactly one root and no error.
    bool IsWellFormed() const;

private:
    struct Impl;
    Impl* m_impl;
};

}  // namespace keltrane
