#pragma once
// For a harness whose every input repeats the same set-up before the input's own
// work: what the set-up ran is forgotten, so that only what the input makes the code
// do is recorded as its coverage. The set-up is the same for every input and says
// nothing of it, yet its edges would cost the fuzzer as much as the input's own.

void forget_setup_coverage();
