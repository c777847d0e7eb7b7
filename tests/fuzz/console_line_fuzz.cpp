// libFuzzer target: one console line of any bytes through the interpreter (tokenizer, let, $
// variables, expect, calc, help, echo). Every line prints at most one line and never crashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/console/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static console::Interpreter in;
    // Lines split on newlines, as a script file would give them; variables persist between them.
    std::string_view all(reinterpret_cast<const char*>(data), size);
    int number = 0;
    while (!all.empty()) {
        std::size_t nl = all.find('\n');
        std::string_view line = all.substr(0, nl);
        const std::string out = in.Execute(line, ++number);
        if (out.find('\n') != std::string::npos) std::abort();  // one printed line per line
        if (nl == std::string_view::npos) break;
        all.remove_prefix(nl + 1);
    }
    in.ResetStatus();
    return 0;
}
