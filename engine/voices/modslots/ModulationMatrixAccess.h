// ModulationMatrixAccess<Matrix>: the one matrix operation the modulator slots need that the
// matrix does not offer yet: switching a destination between per-voice and global evaluation.
//
// A slot that turns polyphonic wants its destinations evaluated per voice, a monophonic one wants
// them evaluated once. The matrix keeps that choice in its global-destination set and re-evaluates
// what is in its dirty set at its next run. Both sets are protected members of the matrix, reached
// here through member pointers formed in a derived class (standard C++: no instance of this class
// is ever made). When the matrix grows a public SetDestinationGlobal, this helper should call it.
//
// Threading and real time: the engine's processing thread; allocation-free, never throws.
#pragma once

#include <cstdint>

namespace Norvane::engine {

template <typename Matrix>
class ModulationMatrixAccess : public Matrix
{
public:
    ModulationMatrixAccess() = delete;

    /// Makes destination d global (true) or per voice and marks it dirty when that changes.
    static void SetDestinationGlobal(Matrix& matrix, uint32_t destination, bool global) noexcept
    {
        auto& globals = matrix.*(&ModulationMatrixAccess::mGlobalDestinations);
        if (globals.Contains(destination) == global)
            return;
        globals.Assign(destination, global);
        auto& dirty = matrix.*(&ModulationMatrixAccess::mDirtyDestinations);
        dirty.Add(destination);
    }
};

} // namespace Norvane::engine
