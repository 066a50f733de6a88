#pragma once
// The application's eyes on the DCC manager: a progress window for every
// transfer that sends or receives, a warning at the next idle pass for every
// transfer that failed.

#include <string>

#include "services/dcc_manager.h"

class dcc_transfer_ui final : public dcc_manager_observer {
public:
    explicit dcc_transfer_ui(dcc_manager& manager);
    dcc_transfer_ui(const dcc_transfer_ui&) = delete;
    dcc_transfer_ui& operator=(const dcc_transfer_ui&) = delete;
    ~dcc_transfer_ui();

    void transfer_added(dcc_transfer& t) override;
    void transfer_removed(dcc_transfer&) override {}
    void transfer_failed(dcc_transfer& t, const std::string& text) override;

private:
    dcc_manager& manager_;
};
