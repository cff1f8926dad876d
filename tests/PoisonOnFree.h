// Fills every object's memory with a pattern when it is deleted, so that code reading an
// object after it was destroyed fails loudly instead of reading what happened to be left
// there. Every aligned 32-bit word reads 2, which as an enumeration is a real state (for
// example TPortError::Permission) and as a pointer is far outside the address space the
// program uses: a walk that goes on over destroyed probers takes the branch and crashes.
//
// Include in exactly one source file of a test program.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace poison_on_free {
inline void Fill(void* APointer) {
    auto* words = static_cast<uint32_t*>(APointer);
    const size_t count = ::malloc_usable_size(APointer) / sizeof(uint32_t);
    for (size_t i = 0; i < count; ++i)
        words[i] = 2;
}

inline void* Allocate(std::size_t ASize) {
    if (void* p = std::malloc(ASize ? ASize : 1))
        return p;
    throw std::bad_alloc();
}

inline void Release(void* APointer) noexcept {
    if (!APointer)
        return;
    Fill(APointer);
    std::free(APointer);
}
} // namespace poison_on_free

void* operator new(std::size_t ASize) {
    return poison_on_free::Allocate(ASize);
}
void* operator new[](std::size_t ASize) {
    return poison_on_free::Allocate(ASize);
}
void* operator new(std::size_t ASize, const std::nothrow_t&) noexcept {
    return std::malloc(ASize ? ASize : 1);
}
void* operator new[](std::size_t ASize, const std::nothrow_t&) noexcept {
    return std::malloc(ASize ? ASize : 1);
}
void operator delete(void* APointer) noexcept {
    poison_on_free::Release(APointer);
}
void operator delete[](void* APointer) noexcept {
    poison_on_free::Release(APointer);
}
void operator delete(void* APointer, std::size_t) noexcept {
    poison_on_free::Release(APointer);
}
void operator delete[](void* APointer, std::size_t) noexcept {
    poison_on_free::Release(APointer);
}
void operator delete(void* APointer, const std::nothrow_t&) noexcept {
    poison_on_free::Release(APointer);
}
void operator delete[](void* APointer, const std::nothrow_t&) noexcept {
    poison_on_free::Release(APointer);
}
