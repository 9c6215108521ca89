#pragma once
// One lazily built instance per service class, constructed in static storage on the
// first call of Instance() and never destroyed (no heap, no lock; main thread only).
// A service declares `class X : public Singleton<X>` and befriends Singleton<X> when
// its constructor is private.
#include <new>

template <class T> class Singleton {
public:
    static T* Instance() {
        if (!instance) {
            alignas(T) static unsigned char storage[sizeof(T)];
            instance = new (storage) T();
        }
        return instance;
    }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    static inline T* instance = nullptr;
};
