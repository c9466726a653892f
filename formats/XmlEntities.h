// XmlEntities: decoding of entity and character references in attribute values
// (the five XML entities, numeric references and the HTML 4 named entities).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keltrane::xml {

// Code point of a named entity (without '&' and ';'), or 0 when the name is not
// one of the HTML 4 entities or "apos". An exact match wins; otherwise a name
// that differs only in letter case from exactly one entity is accepted
// ("AMP", "Copy"), so case pairs such as "Delta"/"delta" never mix.
char32_t LookupNamedEntity(std::string_view name);

// Number of named entities known (252 of HTML 4 plus "apos").
std::size_t NamedEntityCount();

// Appends `value` to `out` with every recognised reference replaced by its
// character. A reference that is not recognised, names an invalid code point
// (0, a surrogate, above U+10FFFF) or lacks its ';' is copied unchanged.
void AppendDecodedValue(std::string& out, std::string_view value);

// Appends `value` with < & > ' " replaced by their predefined entities.
void AppendEscapedValue(std::string& out, std::string_view value);

}  // namespace keltrane::xml
