// byte_buffer.h — a growable run of bytes for the file layer's read-ahead
// and gathered output: room is added without being zero-filled (it is
// written over at once), and bytes are taken from the front in one move.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace basic_runtime {

class byte_buffer {
  public:
    byte_buffer() = default;
    byte_buffer(const byte_buffer&) = delete;
    byte_buffer& operator=(const byte_buffer&) = delete;
    byte_buffer(byte_buffer&&) noexcept = default;
    byte_buffer& operator=(byte_buffer&&) noexcept = default;

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    uint8_t operator[](size_t i) const { return bytes_[i]; }

    void clear() { size_ = 0; }
    // Gives the memory back too.
    void release() {
        bytes_.reset();
        size_ = capacity_ = 0;
    }
    // Room for count more bytes at the end, not yet written: the caller
    // writes them.
    uint8_t* room(size_t count) {
        if (capacity_ - size_ < count) reserve(size_ + count);
        uint8_t* at = bytes_.get() + size_;
        size_ += count;
        return at;
    }
    void append(const void* bytes, size_t count) {
        if (count > 0) std::memcpy(room(count), bytes, count);
    }
    // Keeps the first count bytes (count <= size), or grows to count with
    // the new bytes unwritten.
    void resize(size_t count) {
        if (count > size_) room(count - size_);
        size_ = count;
    }
    void drop_front(size_t count) {
        std::memmove(bytes_.get(), bytes_.get() + count, size_ - count);
        size_ -= count;
    }

  private:
    void reserve(size_t wanted) {
        const size_t capacity = std::max(wanted, capacity_ * 2);
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[capacity]);
        if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
        bytes_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0, capacity_ = 0;
};

}  // namespace basic_runtime
