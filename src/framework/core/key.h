// Tarnwick::Key: a named data asset with a numeric id. Minimal form: identity, id and name,
// enough for code that keys tables by key (the random spawner's counters).
#pragma once
#include <string>
#include <utility>

namespace Tarnwick {

class Key {
public:
    Key() = default;
    Key(int keyId, std::string keyName) : id(keyId), name(std::move(keyName)) {}
    virtual ~Key() = default;

    int id = 0;
    std::string name;

    int ID() const { return id; }
    const std::string& Name() const { return name; }
};

}  // namespace Tarnwick
