// SPDX-License-Identifier: Apache-2.0

#pragma once

// An owning COM interface pointer: released when it goes, on every path.

#include <unknwn.h>
#include <utility>

namespace cadlink::com {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds (an out parameter's).
    explicit ComPtr(T* owned) : m_p(owned) {}
    ComPtr(const ComPtr& other) : m_p(other.m_p) {
        if (m_p) {
            m_p->AddRef();
        }
    }
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (T* p = std::exchange(m_p, nullptr)) {
            p->Release();
        }
    }
    [[nodiscard]] T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For an out parameter: releases what is held and hands out the slot.
    T** put() {
        reset();
        return &m_p;
    }

private:
    T* m_p = nullptr;
};

} // namespace cadlink::com
