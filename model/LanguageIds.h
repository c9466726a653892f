// The language ids the program ships texts for.
#pragma once

namespace keltrane {

inline constexpr int kLanguageEnglish = 1033;
inline constexpr int kLanguagePortugueseBrazil = 1046;

}  // namespace keltrane
