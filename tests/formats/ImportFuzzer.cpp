// Fuzz target: hostile layout, profile and macro files through XmlDocument into
// the layout loader and the imports (which write a real database).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/KeyboardLayout.h"
#include "formats/ProfileFiles.h"
#include "store/ProfileStore.h"

namespace {

struct FuzzState {
    FuzzState() {
        char folder[] = "/tmp/keltrane-fuzz-XXXXXX";
        if (!mkdtemp(folder)) std::abort();  // nowhere of its own to write
        dir = folder;
        file = dir + "/input.v1.xml";
        Renew();
    }
    // The run's folder goes when the fuzzer exits normally.
    ~FuzzState() {
        store.CloseDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // A fresh database now and then, so the imports do not slow down as
    // thousands of macros pile up over a long run.
    void Renew() {
        store.CloseDatabase();
        std::filesystem::remove(dir + "/fuzz.db");
        store.OpenOrCreate(dir + "/fuzz.db");
        runs = 0;
    }
    int runs = 0;
    std::string dir;
    std::string file;
    keltrane::ProfileStore store;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzState state;
    if (size == 0) return 0;
    if (++state.runs > 500) state.Renew();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        keltrane::KeyboardLayout layout;
        layout.LoadText(text, nullptr);
        break;
    }
    case 1:
    case 2: {
        std::FILE* out = std::fopen(state.file.c_str(), "wb");
        if (!out) return 0;
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        keltrane::ProfileFiles files(state.store);
        if (data[0] % 3 == 1) {
            files.ImportProfile(state.file, nullptr);
        } else {
            files.ImportMacro(state.file, nullptr);
        }
        break;
    }
    }
    return 0;
}
