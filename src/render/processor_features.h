#pragma once
// What the processor and the system offer the frame paths, asked of the
// processor itself the first time a frame needs it, not as every run
// starts: under a hypervisor each question is a trip out of the virtual
// machine, and most headless runs draw no frame at all.

namespace kaleidra {

struct ProcessorFeatures {
    bool ssse3 = false;
    bool avx2 = false;  // with the system saving the wide registers
    bool bmi1 = false;
    bool avx512f = false;  // these three with the system saving the mask and 512-bit registers
    bool avx512bw = false;
    bool avx512vbmi = false;
};

const ProcessorFeatures& processorFeatures();

}  // namespace kaleidra
