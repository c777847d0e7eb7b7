// Tag initialisation and its type name.
#include "framework/core/tag.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Tarnwick {

// Binds a tag to its owner component and names it after its concrete class, which typeid finds
// because Tag is polymorphic.
void Tag::Initialize(Component* ownerConnection) {
    owner = ownerConnection;
    name = TypeName();
}

std::string Tag::TypeName() const {
    const char* raw = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free; if it fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                     std::free);
    std::string full = status == 0 && demangled ? demangled.get() : raw;
    auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace Tarnwick
