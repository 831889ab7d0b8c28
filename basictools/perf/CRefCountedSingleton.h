// CRefCountedSingleton<T>: a CSingleton<T> that lives only while references to it exist.
//
// A CRefCountedSingleton<T>::Ref is a counted reference: the first Ref creates the instance (through
// CSingleton<T>::GetInstance), the last one to go deletes it. A later Ref creates a fresh instance.
// GetInstance is CSingleton<T>::GetInstance; callers that use it keep a Ref for as long as they use
// the pointer. Taking and releasing references is thread-safe (one mutex for the count, taken
// before the singleton's own). Not for the audio thread: the first and last Ref allocate and free.
#pragma once

#include "basictools/log/CSingleton.h"

#include <cstdint>
#include <mutex>

template <typename T>
class CRefCountedSingleton : public CSingleton<T>
{
public:
    class Ref
    {
    public:
        Ref()
        {
            std::lock_guard<std::mutex> lock(sCountMutex);
            if (sCount++ == 0)
                CSingleton<T>::GetInstance();
        }
        virtual ~Ref()
        {
            std::lock_guard<std::mutex> lock(sCountMutex);
            if (sCount-- == 1 && CSingleton<T>::HasInstance())
                CSingleton<T>::DestroyInstance();
        }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
    };

    static T* GetInstance() { return CSingleton<T>::GetInstance(); }

    static int64_t GetReferenceCount()
    {
        std::lock_guard<std::mutex> lock(sCountMutex);
        return sCount;
    }

protected:
    CRefCountedSingleton() = default;

private:
    inline static int64_t sCount = 0;
    inline static std::mutex sCountMutex;
};
