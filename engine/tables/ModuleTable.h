// ModuleTable<T>: storage for one module-wide table of the engine.
//
// The engine's constant tables are built by one explicit start-up routine when the module loads
// (BuildEngineTables) and released in the reverse order when it unloads. A ModuleTable is the
// slot such a table lives in: it has constant initialisation (no code runs for it before the
// start-up routine, and no destructor is registered for it), Build() constructs the table in
// place and Release() destroys it. Between the two, readers use it like a const T:
//
//     const std::vector<float>& rates = Norvane::dsp::GeneratorSyncRates;   // implicit
//     float first = Norvane::dsp::GeneratorSyncRates[0];
//     auto it = Norvane::dsp::ResamplerIIRDesigns->find(2);
//
// Threading: Build and Release run only on the thread that loads or unloads the module; every
// other access is a read and needs no lock. Reading a table that is not built is a programming
// error (asserted in debug builds).
#pragma once

#include <cassert>
#include <cstddef>
#include <new>
#include <utility>

namespace Norvane::engine {

template <typename T>
class ModuleTable
{
public:
    using value_type = T;

    constexpr ModuleTable() noexcept {}
    ModuleTable(const ModuleTable&) = delete;
    ModuleTable& operator=(const ModuleTable&) = delete;

    template <typename... Args>
    void Build(Args&&... args)
    {
        assert(!mBuilt);
        ::new (static_cast<void*>(mStorage)) T(std::forward<Args>(args)...);
        mBuilt = true;
    }

    void Release() noexcept
    {
        if (!mBuilt)
            return;
        mBuilt = false;
        Pointer()->~T();
    }

    bool IsBuilt() const noexcept { return mBuilt; }

    const T& Get() const noexcept
    {
        assert(mBuilt);
        return *Pointer();
    }
    operator const T&() const noexcept { return Get(); }
    const T& operator*() const noexcept { return Get(); }
    const T* operator->() const noexcept { return &Get(); }

    // Sequence-like shortcuts for vector and string tables.
    template <typename Index>
    decltype(auto) operator[](Index index) const noexcept
    {
        return Get()[index];
    }
    auto size() const noexcept { return Get().size(); }
    auto begin() const noexcept { return Get().begin(); }
    auto end() const noexcept { return Get().end(); }

private:
    T* Pointer() const noexcept { return std::launder(reinterpret_cast<T*>(const_cast<std::byte*>(mStorage))); }

    // Every member has a constant initialiser so that a slot is constant-initialised: it has no
    // start-up code of its own that could run after the module's start-up routine and lower mBuilt.
    alignas(T) std::byte mStorage[sizeof(T)]{};
    bool mBuilt = false;
};

} // namespace Norvane::engine
