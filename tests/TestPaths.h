// The folders of this checkout and build, for tests and benchmarks: the sources, the shipped data, the program's
// executables and the screenshots the window tests save. They come from one small generated file of the build, not
// from the compiler's command line, so that every other file compiles the same in any checkout and the compiler
// cache serves it again after a fresh clone.
#pragma once

namespace keltrane_test {

const char* SourceDir();      // the checkout
const char* DataDir();        // its data/ folder
const char* BinDir();         // the build's bin/ folder
const char* ScreenshotDir();  // the build's screenshots/ folder

}  // namespace keltrane_test

#define KELTRANE_SOURCE_DIR (::keltrane_test::SourceDir())
#define KELTRANE_DATA_DIR (::keltrane_test::DataDir())
#define KELTRANE_BIN_DIR (::keltrane_test::BinDir())
#define KELTRANE_SCREENSHOT_DIR (::keltrane_test::ScreenshotDir())
