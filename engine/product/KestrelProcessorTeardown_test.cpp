// Destroying the product processor releases its whole module tree: the adapter over the product is
// created and destroyed as the factory does it while a live-block count runs over the replaced
// allocation functions of this test program. The same count shows that blocks and the value
// operations of the host controls allocate nothing.
#include "engine/module/DsplibProcessor.h"
#include "engine/product/KestrelProcessor.h"
#include "engine/product/ProductTestSupport.h"
#include "engine/tables/EngineTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<long> gLiveBlocks{0};
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size, std::size_t alignment)
{
    void* pointer = nullptr;
    if (alignment <= alignof(std::max_align_t))
        pointer = std::malloc(size == 0 ? 1 : size);
    else
        pointer = std::aligned_alloc(alignment, ((size == 0 ? 1 : size) + alignment - 1) / alignment * alignment);
    if (pointer != nullptr)
    {
        gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    return pointer;
}

void Release(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(pointer);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (void* pointer = Allocate(size, alignment))
        return pointer;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }

namespace Norvane::Processor {
namespace {

using Adapter = DsplibProcessor<KestrelProcessor, 1>;

/// Creates, prepares, runs a few blocks and destroys one processor.
void RunOneProcessor(float rate)
{
    IProcessor_V9* processor = new (std::nothrow) Adapter();
    ASSERT_NE(processor, nullptr);
    processor->SetSampleRate(&rate);
    const uint32_t frames = processor->GetBlockSizeForSampleRate(rate);
    std::vector<float> left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    NorvaneProcessData data;
    data.mOutputs = outputs;
    data.mNumOutputs = 2;
    data.mNumFrames = frames;
    processor->SetParameterValue(14573, 0.0f);  // PresetLoading released
    processor->SetParameterValue(14572, 1.0f);  // Panic
    for (int block = 0; block < 3; ++block)
        processor->Process(&data);
    processor->Terminate();
    delete processor;
}

TEST(KestrelProcessorTeardown, DestroyingAProcessorReleasesEveryBlockItAllocated)
{
    testing::EngineEnvironment environment;
    engine::BuildEngineTables();
    // The first processor may create what outlives it (the resource search list, the logger).
    RunOneProcessor(48000.0f);
    for (float rate : {44100.0f, 96000.0f})
    {
        const long before = gLiveBlocks.load();
        RunOneProcessor(rate);
        EXPECT_EQ(gLiveBlocks.load(), before) << rate;
    }
}

TEST(KestrelProcessorTeardown, AnUnpreparedProcessorDestroysCleanly)
{
    testing::EngineEnvironment environment;
    engine::BuildEngineTables();
    delete new Adapter();
    const long before = gLiveBlocks.load();
    auto* processor = new Adapter();
    EXPECT_GT(gLiveBlocks.load(), before + 1000) << "the counting reaches the tree's allocations";
    delete processor;
    EXPECT_EQ(gLiveBlocks.load(), before);
}

TEST(KestrelProcessorRealTime, BlocksAndHostControlWritesAllocateNothing)
{
    testing::EngineEnvironment environment;
    engine::BuildEngineTables();
    auto processor = std::make_unique<Adapter>();
    float rate = 48000.0f;
    processor->SetSampleRate(&rate);
    std::vector<float> left(48), right(48);
    float* outputs[2] = {left.data(), right.data()};
    NorvaneProcessData data;
    data.mOutputs = outputs;
    data.mNumOutputs = 2;
    data.mNumFrames = 48;
    processor->Process(&data);

    const long before = gAllocations.load();
    processor->SetParameterValue(14574, 1.0f);  // GUI Visible
    processor->SetParameterValue(14573, 1.0f);  // PresetLoading
    processor->SetParameterValue(14573, 0.0f);
    processor->SetParameterValue(14575, 0.3f);  // Synth_Master_Volume moves
    processor->SetParameterValue(14568, 0.7f);  // VST3_CtrlModWheel and its link
    processor->SetParameterValue(14569, 1.0f);  // VST3_CtrlSustainOnOff and its five links
    for (int block = 0; block < 20; ++block)
        processor->Process(&data);
    processor->SetParameterValue(14572, 1.0f);  // Panic
    processor->Process(&data);
    EXPECT_EQ(gAllocations.load(), before);
}

} // namespace
} // namespace Norvane::Processor

#include "engine/product/ProductRenderSupport.h"

namespace Norvane::Processor {
namespace {

// The demo patch keeps all four effect slots busy; notes start, steal and end, unison switches on
// and off and the editor feedback runs, all without one allocation after preparation.
TEST(KestrelProcessorRealTime, PlayingNotesThroughEffectsAllocatesNothing)
{
    testing::EngineEnvironment environment;
    engine::BuildEngineTables();
    auto adapter = std::make_unique<Adapter>();
    testing::ProductPlayer player(*adapter);
    player.ApplyPatch(testing::PatchPath("demo.patch"));
    player.Set("GUI Visible", 1.0f);
    testing::RenderedAudio audio;
    audio.mLeft.reserve(48000 * 4);
    audio.mRight.reserve(48000 * 4);
    player.Render(0.05, audio);

    const long before = gAllocations.load();
    for (uint8_t note = 48; note < 58; ++note)  // ten notes: the last two steal
        player.NoteOn(note);
    player.Render(0.3, audio);
    player.Set("UnisonOn", 1.0f);
    player.NoteOn(70);
    player.Midi(0xA0, 70, 90);  // polyphonic aftertouch
    player.Render(0.2, audio);
    player.Set("UnisonOn", 0.0f);
    for (uint8_t note = 48; note < 58; ++note)
        player.NoteOff(note);
    player.NoteOff(70);
    player.Render(0.5, audio);
    EXPECT_EQ(gAllocations.load(), before);
    EXPECT_GT(audio.Peak(0.05, 0.35), 0.01f);
}

} // namespace
} // namespace Norvane::Processor
