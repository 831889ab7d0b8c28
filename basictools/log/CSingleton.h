// CSingleton<T>: the process-wide singleton holder of a module.
//
// T derives from CSingleton<T>. GetInstance creates the instance on first use (double-checked under
// the type's mutex); DestroyInstance deletes it, and a later GetInstance creates a new one.
// Callers never keep the pointer across a DestroyInstance. Safe to call from any thread.
#pragma once

#include <atomic>
#include <mutex>

template <typename T>
class CSingleton
{
public:
    static T* GetInstance()
    {
        if (!sCreated.load(std::memory_order_acquire))
        {
            std::lock_guard<std::mutex> lock(sMutex);
            if (!sCreated.load(std::memory_order_relaxed))
            {
                T* previous = sInstance;
                sInstance = new T();
                delete previous;
                sCreated.exchange(true, std::memory_order_acq_rel);
            }
        }
        return sInstance;
    }

    static void DestroyInstance()
    {
        if (sCreated.load(std::memory_order_acquire))
        {
            std::lock_guard<std::mutex> lock(sMutex);
            if (sCreated.load(std::memory_order_relaxed))
            {
                T* instance = sInstance;
                sInstance = nullptr;
                delete instance;
                sCreated.store(false, std::memory_order_release);
            }
        }
    }

    static bool HasInstance() { return sCreated.load(std::memory_order_acquire); }

    virtual ~CSingleton() = default;

protected:
    CSingleton() = default;

private:
    inline static T* sInstance = nullptr;
    inline static std::atomic<bool> sCreated{false};
    inline static std::mutex sMutex;
};
