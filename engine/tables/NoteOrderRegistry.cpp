#include "engine/tables/NoteOrderRegistry.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <initializer_list>

namespace Norvane::engine {

ModuleTable<NoteOrderMap> NoteOrderRegistry;

namespace {

using Order = std::vector<unsigned short>;
using Position = unsigned short;

// Counts are unsigned 16-bit: the small counts are handled first so that n - 3 (and the like)
// never wraps.
void Append(Order& order, std::initializer_list<int> positions)
{
    for (int p : positions)
        order.push_back(static_cast<Position>(p));
}

void Ascending(Position n, Order& order)
{
    for (int i = 0; i < n; ++i)
        order.push_back(static_cast<Position>(i));
}

// 0, n-1, 1, n-1, …, n-2, n-1
void OrderKey0(Position n, Order& order)
{
    if (n <= 1)
        return Ascending(n, order);
    for (int i = 0; i + 1 < n; ++i)
        Append(order, {i, n - 1});
}

// 0, 1, 0, 2, …, 0, n-1
void OrderKey1(Position n, Order& order)
{
    if (n <= 1)
        return Ascending(n, order);
    for (int i = 1; i < n; ++i)
        Append(order, {0, i});
}

// Key 0 rotated right by one entry.
void OrderKey2(Position n, Order& order)
{
    if (n <= 1)
        return Ascending(n, order);
    order.push_back(static_cast<Position>(n - 1));
    for (int i = 0; i + 1 < n; ++i)
    {
        order.push_back(static_cast<Position>(i));
        if (i + 2 < n)
            order.push_back(static_cast<Position>(n - 1));
    }
}

void OrderKey3(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    if (n == 3)
        return Append(order, {0, 2, 1});
    for (int i = 0; i + 2 < n; ++i)
        Append(order, {i, i + 2});
}

// Outside in: 0, n-1, 1, n-2, …
void OrderKey4(Position n, Order& order)
{
    for (int i = 0; i < n; ++i)
        order.push_back(static_cast<Position>(i % 2 == 0 ? i / 2 : n - (i + 1) / 2));
}

void OrderKey5(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    for (int i = 0; i + 2 < n; ++i)
        Append(order, {i, i + 1, i + 2});
}

void OrderKey6(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    for (int i = 0; i + 2 < n; ++i)
        Append(order, {i, i + 2, i + 1, i + 2});
}

void OrderKey7(Position n, Order& order)
{
    if (n <= 1)
        return Ascending(n, order);
    if (n == 2)
        return Append(order, {0, 0, 1});
    for (int i = 0; i + 2 < n; ++i)
        Append(order, {0, 0, i + 2, 0, 0, i + 1});
}

void OrderKey8(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    for (int i = 0; i + 2 < n; ++i)
        Append(order, {0, 1, i + 2});
}

void OrderKey9(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    for (int i = 0; i + 2 < n; ++i)
        Append(order, {0, i + 1, i + 2});
}

void OrderKey10(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    for (int i = 0; i + 2 < n; ++i)
        Append(order, {0, i + 2, i + 1});
}

void OrderKey11(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    if (n == 3)
        return Append(order, {1, 2, 0, 2, 1});
    for (int i = 0; i + 3 < n; ++i)
        Append(order, {i + 3, i + 1, i + 2, i + 3, i, i + 2, i + 3, i + 1});
}

void OrderKey12(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    if (n == 3)
        return Append(order, {0, 1, 2, 1, 0, 2});
    if (n == 4)
        return Append(order, {0, 1, 3, 2, 1, 3});
    for (int i = 0; i + 4 < n; ++i)
        Append(order, {i, i + 1, i + 4, i + 3, i + 2, i + 4});
}

void OrderKey13(Position n, Order& order)
{
    if (n <= 1)
        return Ascending(n, order);
    if (n == 2)
        return Append(order, {0, 0, 1, 0, 1, 0, 1, 1});
    if (n == 3)
        return Append(order, {0, 0, 2, 0, 1, 0, 1, 2});
    for (int i = 0; i + 3 < n; ++i)
        Append(order, {0, 0, i + 3, 0, i + 1, 0, i + 1, i + 2});
}

void OrderKey14(Position n, Order& order)
{
    if (n <= 2)
        return Ascending(n, order);
    if (n == 3)
        return Append(order, {0, 1, 2, 1, 0, 2, 1, 2});
    for (int i = 0; i + 3 < n; ++i)
        Append(order, {i, i + 1, i + 2, i + 1, i, i + 2, i + 1, i + 3});
}

void OrderKey16(Position n, Order& order)
{
    for (int i = n - 1; i >= 0; --i)
        order.push_back(static_cast<Position>(i));
}

uint64_t SystemMicroseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

std::atomic<MicrosecondClock> gShuffleClock{&SystemMicroseconds};

// Fisher–Yates with an xorshift32 source seeded from the clock.
void OrderShuffle(Position n, Order& order)
{
    const std::size_t first = order.size();
    Ascending(n, order);
    uint32_t state = static_cast<uint32_t>(gShuffleClock.load(std::memory_order_relaxed)());
    for (int i = n - 1; i >= 1; --i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Rounded, not truncated: j covers 0 … i inclusive.
        const float scaled = static_cast<float>(state) * 2.3283064e-10f * static_cast<float>(i);
        const int j = static_cast<int>(std::round(scaled));
        std::swap(order[first + i], order[first + j]);
    }
}

using OrderFunction = void (*)(Position, Order&);

constexpr OrderFunction OrderFunctions[NoteOrderKeyCount] = {
    OrderKey0, OrderKey1, OrderKey2,  OrderKey3,  OrderKey4,  OrderKey5, OrderKey6,
    OrderKey7, OrderKey8, OrderKey9,  OrderKey10, OrderKey11, OrderKey12, OrderKey13,
    OrderKey14, Ascending, OrderKey16, OrderShuffle, OrderShuffle};

} // namespace

void (*NoteOrderFunction(int32_t key))(unsigned short, std::vector<unsigned short>&)
{
    if (key < 0 || key >= NoteOrderKeyCount)
        return Ascending;
    return OrderFunctions[key];
}

NoteOrderGenerator FindNoteOrderGenerator(int32_t key)
{
    if (NoteOrderRegistry.IsBuilt())
    {
        const auto found = NoteOrderRegistry->find(key);
        if (found != NoteOrderRegistry->end() && found->second)
            return found->second;
    }
    return NoteOrderFunction(key);
}

void SetNoteOrderShuffleClock(MicrosecondClock clock) noexcept
{
    gShuffleClock.store(clock != nullptr ? clock : &SystemMicroseconds);
}

namespace detail {

NoteOrderMap MakeNoteOrderMap()
{
    NoteOrderMap map;
    for (int32_t key = 0; key < NoteOrderKeyCount; ++key)
        map.emplace(key, OrderFunctions[key]);
    return map;
}

} // namespace detail

} // namespace Norvane::engine
