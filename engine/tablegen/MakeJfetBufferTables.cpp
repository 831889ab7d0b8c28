// Writes the voice filter's buffer tables "jfetbuffer_J0.bin" and "jfetbuffer_J1.bin" from the
// square-law JFET source-follower model in engine/tolvan/filter/JfetBufferModel.h.
//
// Rerun after changing the model, then commit the tables:
//   cmake --build <build dir> --target make_jfetbuffer_tables
//   <build dir>/bin/make_jfetbuffer_tables engine/resources/tables
// The engine's tests check that the committed files match the model.
#include "engine/tolvan/filter/JfetBufferModel.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace Norvane::Processor;
    const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : std::string("./");
    const JfetFollowerDesign design = FitJfetFollowerDesign();
    std::printf("JFET follower: Idss %.6g A, Vp %.6g V, Rs %.6g Ohm\n", design.mIdss, design.mPinchOff,
                design.mSourceResistor);
    const bool written = WriteFloatFile(folder + "jfetbuffer_J0.bin", MakeJfetBufferJ0Table()) &&
                         WriteFloatFile(folder + "jfetbuffer_J1.bin", MakeJfetBufferJ1Table());
    if (!written)
    {
        std::fprintf(stderr, "cannot write the tables into %s\n", folder.c_str());
        return 1;
    }
    std::printf("wrote %sjfetbuffer_J0.bin and %sjfetbuffer_J1.bin\n", folder.c_str(), folder.c_str());
    return 0;
}
