// Link and configuration checks of the juce_host library (JUCE with VST3 hosting).
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

TEST(JuceHostTest, Vst3HostingIsCompiledIn)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    bool hasVst3 = false;
    for (auto* format : formats.getFormats())
        hasVst3 = hasVst3 || format->getName() == "VST3";
    EXPECT_TRUE(hasVst3);
}

TEST(JuceHostTest, Mp3AndSystemCodecsAreAvailable)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    EXPECT_NE(formats.findFormatForFileExtension("mp3"), nullptr);
    EXPECT_NE(formats.findFormatForFileExtension("flac"), nullptr);
    EXPECT_NE(formats.findFormatForFileExtension("ogg"), nullptr);
}
