// Test helpers of the voice filter: the resource folder with the committed buffer tables, a
// runner with nullable audio inputs, and a log collector. Test code only.
#pragma once

#include "basictools/testsupport/LogCapture.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "basictools/testsupport/TempFolder.h"
#include "engine/dsp/testsupport/BlockRunner.h"
#include "engine/tolvan/filter/TolvanVCFVec.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Norvane::Processor::testing {

using Vcf = TolvanVCFVec<1>;

inline std::string EngineResourcesFolder()
{
    return std::string(KESTREL_SOURCE_DIR) + "/engine/resources/";
}

/// Program data in a temporary folder (the resources singleton reads it once) and the engine's
/// resource folder in front of the search, where the filter finds its committed tables.
inline void UseEngineResources()
{
    static Norvane::testing::TempFolder programData;
    static Norvane::testing::ScopedEnv env("KESTREL_PROGRAMDATA", programData.Path().string());
    CSingleton<Norvane::Resources>::GetInstance()->SetResourcesFolder(EngineResourcesFolder());
}

/// A filter prepared at fs with block size n, every lane connected; lanes listed in `inactive`
/// get a null audio input.
struct VcfHarness
{
    VcfHarness(float sampleRate, uint32_t blockSize, std::vector<uint32_t> inactive = {})
        : mSampleRate(sampleRate), mRunner(Vcf::kNumInputs, Vcf::kNumOutputs, blockSize)
    {
        UseEngineResources();
        mFilter = std::make_unique<Vcf>("Filter");
        for (const uint32_t lane : inactive)
            mRunner.Context().mInputs[Vcf::kAudioInput + lane] = nullptr;
        mFilter->Prepare(sampleRate, static_cast<int>(blockSize));
    }

    void SetPlain(uint32_t index, float value) { mFilter->SetPlainValue(index, value); }
    void SetNormalized(uint32_t index, float value) { mFilter->SetNormalizedValue(index, value); }
    void Run() { mRunner.Run(*mFilter); }
    uint32_t BlockSize() const { return mRunner.BlockSize(); }

    float mSampleRate;
    Norvane::dsp::testing::BlockRunner mRunner;
    std::unique_ptr<Vcf> mFilter;
};

using Norvane::testing::LogCapture;

} // namespace Norvane::Processor::testing
