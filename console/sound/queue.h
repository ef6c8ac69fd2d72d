#pragma once
// The sound queue and its player as a pure state machine.  The queue is the
// PC's 192-byte ring of 5-byte entries, which counts as full when it holds
// more than 187 bytes: 38 entries at most.  The player steps once a sound
// tick and takes the next entry in the tick in which the current one ends, so
// consecutive entries follow without a gap.
#include <array>
#include <cstddef>
#include <cstdint>

namespace con::sound {

// The timer clock the generator divides for the queue's tones.
inline constexpr unsigned kTimerClock = 1'193'180;

// floor(clock / hz); 0 for silence.
constexpr unsigned divisor_for(unsigned hz, unsigned clock = kTimerClock) {
    if (hz == 0) return 0;
    unsigned d = clock / hz;
    return d == 0 ? 1 : d;
}

struct SoundEntry {
    bool counts_as_note = true;
    unsigned hz = 0;                 // 0: silence
    std::uint16_t ticks = 0;         // sound ticks
};

class SoundQueue {
public:
    static constexpr std::size_t kRingBytes = 192;
    static constexpr std::size_t kEntryBytes = 5;
    static constexpr std::size_t kFullAbove = 187;   // bytes
    static constexpr std::size_t kCapacity = kFullAbove / kEntryBytes + 1;   // 38

    bool full() const { return count_ * kEntryBytes > kFullAbove; }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

    bool push(const SoundEntry& e) {
        if (full()) return false;
        ring_[(head_ + count_) % kCapacity] = e;
        ++count_;
        return true;
    }
    // Precondition: !empty().
    SoundEntry pop() {
        SoundEntry e = ring_[head_];
        head_ = (head_ + 1) % kCapacity;
        --count_;
        return e;
    }
    void clear() { head_ = count_ = 0; }

private:
    std::array<SoundEntry, kCapacity> ring_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

// What the generator was told in a tick, if anything.
struct GeneratorChange {
    bool changed = false;
    unsigned hz = 0;
};

class SoundPlayer {
public:
    // Adds an entry whole; false when the queue is full.
    bool push(const SoundEntry& e) {
        if (!queue_.push(e)) return false;
        if (e.counts_as_note) ++notes_waiting_;
        return true;
    }
    void start() {
        if (!queue_.empty()) running_ = true;
    }
    // Stops at once and forgets every entry.
    void clear() {
        queue_.clear();
        running_ = false;
        notes_waiting_ = 0;
        ticks_left_ = 0;
    }

    // One sound tick.
    GeneratorChange tick() {
        if (!running_) return {};
        if (ticks_left_ > 0 && --ticks_left_ > 0) return {};
        if (queue_.empty()) {
            running_ = false;
            return {true, 0};
        }
        SoundEntry e = queue_.pop();
        ticks_left_ = e.ticks;
        if (e.counts_as_note) --notes_waiting_;
        return {true, e.hz};
    }

    // Ticks until the one in which the generator next changes (while
    // running; at least 1), and n of them at once (n at most that): the same
    // as n calls of tick(), for an owner that sleeps through the ticks that
    // change nothing.
    unsigned ticks_to_change() const { return ticks_left_ > 1 ? ticks_left_ : 1; }
    GeneratorChange advance(unsigned n) {
        if (!running_ || n == 0) return {};
        if (n < ticks_to_change()) {
            ticks_left_ -= n;
            return {};
        }
        ticks_left_ = 1;
        return tick();
    }

    // The foreground wait goes on until at most one note waits and the
    // current sound has at most one tick to go.
    bool foreground_done() const { return notes_waiting_ <= 1 && ticks_left_ <= 1; }

    // Ticks before the counts can next change as the two waits need: the
    // waits sleep this long instead of looking at every tick.
    unsigned ticks_until_room() const { return running_ ? ticks_to_change() : 1; }
    unsigned ticks_until_foreground_done() const {
        if (notes_waiting_ <= 1 && ticks_left_ > 1) return ticks_left_ - 1;
        return ticks_until_room();
    }

    bool running() const { return running_; }
    bool busy() const { return running_ || !queue_.empty(); }
    bool full() const { return queue_.full(); }
    std::size_t waiting() const { return queue_.size(); }
    unsigned notes_waiting() const { return notes_waiting_; }
    unsigned ticks_left() const { return ticks_left_; }

private:
    SoundQueue queue_;
    bool running_ = false;
    unsigned notes_waiting_ = 0;
    unsigned ticks_left_ = 0;
};

}  // namespace con::sound
