// Test helpers of the voice filter: the resource folder with the committed buffer tables, a
// runner with nullable audio inputs, and a log collector. Test code only.
#pragma once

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

/// Collects the lines the logger writes while it lives (logging enabled for every category).
class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(const Norvane::testing::TempFolder& folder)
        : mDesktop("KESTREL_DESKTOP", folder.Path().string())
    {
        CLog::DestroyInstance();
        const std::string conf = folder.Write("log.conf", "LogInRelease 1\nLogOutputColors 0\n");
        CLog* log = CLog::GetInstance();
        {
            std::lock_guard<std::mutex> lock(log->GetMutex());
            log->InitLog(conf, std::string(), true);
        }
        log->SetOutput(this);
    }
    ~LogCapture() override
    {
        CLog::GetInstance()->SetOutput(nullptr);
        CLog::DestroyInstance();
    }
    void OnLogLine(const std::string& line) override { mLines.push_back(line); }
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : mLines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> mLines;

private:
    Norvane::testing::ScopedEnv mDesktop;
};

} // namespace Norvane::Processor::testing
