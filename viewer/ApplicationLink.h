// The viewer's hold on the application: started in the background when the viewer starts,
// hidden, and told to quit when the viewer ends. The program gives the automation client
// on the bus; tests give a recording stand-in.
#pragma once

#include <string>

class ApplicationLink {
  public:
    virtual ~ApplicationLink() = default;
    // Starts a program of its own at `program` minimised (an application the person runs is
    // left as it is), waits for it, creates its Application object and sets Visible to
    // false. Empty when all of that worked, else what failed.
    virtual std::string start(const std::string& program) = 0;
    // Calls Quit on the Application object; a failure is ignored.
    virtual void quit() = 0;
};
