// Tarnwick::Sha256: the SHA-256 digest, for checking that a downloaded or packaged bundle is the
// one its manifest describes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tarnwick {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    Digest Finish();

    static Digest Of(std::string_view bytes);
    // Lower-case hexadecimal, 64 characters.
    static std::string Hex(const Digest& digest);
    static std::string HexOf(std::string_view bytes) { return Hex(Of(bytes)); }

private:
    void Block(const std::uint8_t* block);
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;  // bytes so far
};

}  // namespace Tarnwick
