// Tarnwick::Pooling::DuplicatePoolException: raised when a second pool registers for a template
// that already has one. Constructing it logs the error and destroys the new pool's object.
#pragma once
#include <stdexcept>
#include <string>

namespace Tarnwick::Pooling {

class Pool;

class DuplicatePoolException : public std::runtime_error {
public:
    explicit DuplicatePoolException(Pool* duplicate);

private:
    static std::string Message(const Pool* duplicate);
};

}  // namespace Tarnwick::Pooling
