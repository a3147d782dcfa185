#pragma once
// One immutable object that the audio I/O thread reads while the main
// thread replaces it. The main thread publishes a new object with one atomic
// swap and gets the old one back only after every reader that could still
// see it has left (the readers' acknowledgement), so it frees it on the main
// thread, never on the I/O thread. Readers count themselves in and out: no
// lock, no allocation.

#include <atomic>
#include <memory>
#include <thread>

template <class T> class ZEVOPublishedPointer {
public:
    ZEVOPublishedPointer() = default;
    explicit ZEVOPublishedPointer(std::unique_ptr<T> first) : current_(first.release()) {}
    ZEVOPublishedPointer(const ZEVOPublishedPointer&) = delete;
    ZEVOPublishedPointer& operator=(const ZEVOPublishedPointer&) = delete;
    ~ZEVOPublishedPointer()
    {
        waitForReaders();
        delete current_.load();
    }

    // One read on the I/O thread; the object stays valid while it lives.
    class Reader {
    public:
        explicit Reader(const ZEVOPublishedPointer& slot) : slot_(slot)
        {
            slot_.readers_.fetch_add(1);
            object_ = slot_.current_.load();
        }
        ~Reader() { slot_.readers_.fetch_sub(1); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        const T* get() const { return object_; }
        const T* operator->() const { return object_; }
        explicit operator bool() const { return object_ != nullptr; }

    private:
        const ZEVOPublishedPointer& slot_;
        const T* object_ = nullptr;
    };

    Reader read() const { return Reader(*this); }

    // Main thread: publishes `next` and answers the object it replaced, which
    // no reader uses any more.
    std::unique_ptr<T> publish(std::unique_ptr<T> next)
    {
        std::unique_ptr<T> old(current_.exchange(next.release()));
        waitForReaders();
        return old;
    }

    // Main thread: the current object, for reading its settings.
    const T* current() const { return current_.load(); }

    // Returns once no read that began before the call is still running.
    void waitForReaders() const
    {
        while (readers_.load() != 0)
            std::this_thread::yield();
    }

private:
    std::atomic<T*> current_ {nullptr};
    mutable std::atomic<int> readers_ {0};
};
