#pragma once
// A list of attached objects (a device channel's data destinations or data
// sources) that real-time threads walk while the main thread changes it.
//
// The rule:
// - Writers (add, remove) build a new immutable snapshot and publish it with
//   one atomic pointer swap. Writers are serialised by a mutex of their own;
//   readers never take it.
// - Readers (the device's I/O thread and worker thread) hold a Reader for the
//   length of their walk. It counts itself in, loads the current snapshot and
//   counts itself out: no lock, no allocation, and it sees either the whole
//   old list or the whole new one.
// - A replaced snapshot is retired and freed by a writer only once it has seen
//   no reader inside after the swap, so a reader never sees a freed list.
// - The list does not own the objects it holds. An object removed from the
//   list may still be called once by a walk that began before the removal;
//   whoever frees it calls waitForReaders() first. waitForReaders() spins, so
//   it must not be called while a reader could be waiting on the caller (a
//   destination that waits for the main thread inside its call).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

template <class T> class ZEVODeviceChannelObjectList {
    using Snapshot = std::vector<T*>;

public:
    ZEVODeviceChannelObjectList() = default;
    ZEVODeviceChannelObjectList(const ZEVODeviceChannelObjectList&) = delete;
    ZEVODeviceChannelObjectList& operator=(const ZEVODeviceChannelObjectList&) = delete;

    ~ZEVODeviceChannelObjectList()
    {
        waitForReaders();
        delete current_.load();
    }

    // One walk over the list as it was when the walk began. Real-time safe.
    class Reader {
    public:
        explicit Reader(const ZEVODeviceChannelObjectList& list) : list_(list)
        {
            list_.readers_.fetch_add(1);
            snapshot_ = list_.current_.load();
        }
        ~Reader() { list_.readers_.fetch_sub(1); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        std::size_t size() const { return snapshot_ ? snapshot_->size() : 0; }
        bool empty() const { return size() == 0; }
        // nullptr at or beyond the end.
        T* at(std::size_t index) const { return index < size() ? (*snapshot_)[index] : nullptr; }
        T* const* begin() const { return snapshot_ ? snapshot_->data() : nullptr; }
        T* const* end() const { return begin() + size(); }

    private:
        const ZEVODeviceChannelObjectList& list_;
        const Snapshot* snapshot_ = nullptr;
    };

    Reader read() const { return Reader(*this); }

    // Appends object; when unique, an object already held is not added again.
    // Answers whether the list changed.
    bool add(T* object, bool unique)
    {
        if (!object)
            return false;
        std::lock_guard<std::mutex> lock(writer_);
        const Snapshot* old = current_.load();
        if (unique && old && std::find(old->begin(), old->end(), object) != old->end())
            return false;
        Snapshot next = old ? *old : Snapshot();
        next.push_back(object);
        publish(std::move(next));
        return true;
    }

    // Removes every occurrence of object, or only the first one. Answers
    // whether the list changed.
    bool remove(T* object, bool firstOnly)
    {
        std::lock_guard<std::mutex> lock(writer_);
        const Snapshot* old = current_.load();
        if (!old)
            return false;
        Snapshot next = *old;
        if (firstOnly) {
            const auto it = std::find(next.begin(), next.end(), object);
            if (it == next.end())
                return false;
            next.erase(it);
        } else {
            const auto kept = std::remove(next.begin(), next.end(), object);
            if (kept == next.end())
                return false;
            next.erase(kept, next.end());
        }
        publish(std::move(next));
        return true;
    }

    // Frees retired snapshots that no reader can still see; writers call it
    // on each change, the engine may call it when it knows no walk runs.
    void reclaim()
    {
        std::lock_guard<std::mutex> lock(writer_);
        reclaimLocked();
    }

    // Returns once no walk that may have seen an earlier snapshot is left,
    // and frees every retired snapshot.
    void waitForReaders()
    {
        while (readers_.load() != 0)
            std::this_thread::yield();
        reclaim();
    }

    std::size_t retiredCount() const
    {
        std::lock_guard<std::mutex> lock(writer_);
        return retired_.size();
    }

private:
    void publish(Snapshot next)
    {
        // An empty list is published as nullptr, so emptying allocates nothing.
        const Snapshot* fresh = next.empty() ? nullptr : new Snapshot(std::move(next));
        if (const Snapshot* old = current_.exchange(fresh))
            retired_.emplace_back(old);
        reclaimLocked();
    }

    void reclaimLocked()
    {
        // A reader counts itself in before it loads the pointer, and all of
        // these are sequentially consistent: a reader that is not counted now
        // loads the pointer after the swap above and cannot hold a retired
        // snapshot.
        if (!retired_.empty() && readers_.load() == 0)
            retired_.clear();
    }

    mutable std::mutex writer_;
    std::atomic<const Snapshot*> current_ {nullptr};
    mutable std::atomic<int> readers_ {0};
    std::vector<std::unique_ptr<const Snapshot>> retired_;
};
