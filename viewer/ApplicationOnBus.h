// The application held through automation on the session bus: started minimised and for a
// client (-Embedding, so that its frame never comes on the screen) from the viewer's own
// folder unless its bus name already has an owner, waited for, its Application object
// created by class id and hidden; Quit at the end.
#pragma once

#include "Platform/automation/Objects.h"
#include "viewer/ApplicationLink.h"

#include <cstdint>

class ApplicationOnBus : public ApplicationLink {
  public:
    explicit ApplicationOnBus(int64_t waitMs = 30000) : waitMs_(waitMs) {}
    std::string start(const std::string& program) override;
    void quit() override;

  private:
    int64_t waitMs_;
    platform::ObjectRef application_;
};
