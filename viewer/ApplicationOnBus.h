// The application held through automation on the session bus: a Tarvek of the viewer's own,
// started minimised and for a client (-Embedding, so that its frame never comes on the
// screen) from the viewer's own folder under a bus name of its own, waited for, its
// Application object created there and hidden; Quit at the end. A Tarvek the person runs
// owns the common name and is never reached: the viewer hides and quits only its own.
#pragma once

#include "Platform/automation/Objects.h"
#include "viewer/ApplicationLink.h"

#include <cstdint>
#include <string>

class ApplicationOnBus : public ApplicationLink {
  public:
    explicit ApplicationOnBus(int64_t waitMs = 30000);
    std::string start(const std::string& program) override;
    void quit() override;
    // The bus name the viewer's own Tarvek serves under.
    const std::string& busName() const { return busName_; }

  private:
    int64_t waitMs_;
    std::string busName_;
    platform::ObjectRef application_;
};
