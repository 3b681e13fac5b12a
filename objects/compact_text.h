// Text in sixteen bytes, for the names and string values of properties:
// up to fifteen bytes are kept inside it, as most names, ids and window ids
// are, and longer text in a block of its own, or, for text that lives as
// long as the program (the longer names of the protocol's vocabulary), in
// no block at all. Any byte may be part of the text, NUL included; c_str()
// ends it with a NUL beyond its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Lyra {

class CompactText {
public:
    // The longest text kept inside.
    static constexpr size_t kInlineCapacity = 15;

    CompactText() noexcept { SetInlineSize(0); }
    CompactText(std::string_view text) { Assign(text); }  // NOLINT: text converts as a string does
    CompactText(const std::string& text) : CompactText(std::string_view(text)) {}  // NOLINT
    CompactText(const char* text) : CompactText(std::string_view(text)) {}         // NOLINT
    CompactText(const CompactText& other) {
        if (other.IsLasting()) {
            bytes_ = other.bytes_;
        } else {
            Assign(other.View());
        }
    }
    CompactText(CompactText&& other) noexcept : bytes_(other.bytes_) { other.SetInlineSize(0); }
    ~CompactText() { Release(); }

    CompactText& operator=(const CompactText& other) {
        if (this != &other) {
            if (other.IsLasting()) {
                Release();
                bytes_ = other.bytes_;
            } else {
                Replace(other.View());
            }
        }
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            Release();
            bytes_ = other.bytes_;
            other.SetInlineSize(0);
        }
        return *this;
    }
    CompactText& operator=(std::string_view text) {
        Replace(text);
        return *this;
    }
    CompactText& operator=(const std::string& text) { return *this = std::string_view(text); }
    CompactText& operator=(const char* text) { return *this = std::string_view(text); }

    // Refers to the text instead of copying it: it must stay, unchanged and
    // ended by a NUL, until the program ends.
    void AssignLasting(std::string_view lasting) noexcept {
        Release();
        bytes_.outside.text = lasting.data();
        bytes_.outside.size = static_cast<uint32_t>(lasting.size());
        bytes_.inside[kInline] = kLasting;
    }

    const char* data() const noexcept { return IsInline() ? bytes_.inside : bytes_.outside.text; }
    const char* c_str() const noexcept { return data(); }
    size_t size() const noexcept { return IsInline() ? kInline - bytes_.inside[kInline] : bytes_.outside.size; }
    bool empty() const noexcept { return size() == 0; }
    std::string_view View() const noexcept { return {data(), size()}; }
    operator std::string() const { return std::string(View()); }  // NOLINT: reads as the string it holds

    friend bool operator==(const CompactText& text, std::string_view other) noexcept { return text.View() == other; }

private:
    static constexpr size_t kInline = kInlineCapacity;
    // The last byte of inline text is its room left, which is 0, the NUL
    // that ends it, when the text fills it; outside text marks it so, as its
    // own block or as lasting text.
    static constexpr char kOutside = static_cast<char>(0x80);
    static constexpr char kLasting = static_cast<char>(0x81);

    bool IsInline() const noexcept { return static_cast<unsigned char>(bytes_.inside[kInline]) <= kInline; }
    bool IsLasting() const noexcept { return bytes_.inside[kInline] == kLasting; }
    void SetInlineSize(size_t size) noexcept {
        bytes_.inside[size] = '\0';
        bytes_.inside[kInline] = static_cast<char>(kInline - size);
    }
    // The object holds nothing of its own when this is called.
    void Assign(std::string_view text) {
        if (text.size() <= kInline) {
            if (!text.empty()) std::memcpy(bytes_.inside, text.data(), text.size());
            SetInlineSize(text.size());
            return;
        }
        if (text.size() > UINT32_MAX) throw std::length_error("Text too long for a property");
        char* copy = new char[text.size() + 1];
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        bytes_.outside.text = copy;
        bytes_.outside.size = text.size();
        bytes_.inside[kInline] = kOutside;
    }
    // The text may lie in this object: it moves within the inline bytes, or
    // is copied before the old goes.
    void Replace(std::string_view text) {
        if (text.size() <= kInline && IsInline()) {
            if (!text.empty()) std::memmove(bytes_.inside, text.data(), text.size());
            SetInlineSize(text.size());
            return;
        }
        CompactText replacement(text);
        *this = std::move(replacement);
    }
    void Release() noexcept {
        if (bytes_.inside[kInline] == kOutside) delete[] bytes_.outside.text;
    }

    union Bytes {
        char inside[kInline + 1];
        struct {
            const char* text;
            // Below the marker byte whatever its size.
            uint32_t size;
        } outside;
    } bytes_;
};

static_assert(sizeof(CompactText) == 16, "text takes sixteen bytes");

}  // namespace Lyra
