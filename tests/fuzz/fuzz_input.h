// The fuzzer's bytes read as a stream of arguments. Past the end every value is zero, so a
// short input is still a complete sequence of calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace crescent::fuzzing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return next_ == size_; }

    std::uint8_t byte() { return done() ? 0 : data_[next_++]; }

    std::int16_t int16() {
        std::uint16_t value = byte();
        value = static_cast<std::uint16_t>(value | byte() << 8);
        return static_cast<std::int16_t>(value);
    }

    std::int32_t int32() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{byte()} << shift;
        return static_cast<std::int32_t>(value);
    }

    // Any single at all: its four bytes are the bits, so NaNs, infinities, -0 and
    // subnormals come as easily as ordinary values.
    float real() {
        const std::uint32_t bits = static_cast<std::uint32_t>(int32());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The next `length` bytes, or as many as are left.
    std::string_view text(std::size_t length) {
        const std::size_t taken = length < size_ - next_ ? length : size_ - next_;
        const std::string_view result(reinterpret_cast<const char*>(data_ + next_), taken);
        next_ += taken;
        return result;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

}  // namespace crescent::fuzzing
