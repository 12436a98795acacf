// What waits on a person about a net or a node (a question, a menu) holds it for as long as
// it waits. A bus call can run inside any modal loop, so whatever would free a held net or
// node refuses, with a report that says what holds it; other changes still run, and the
// holder looks again at what it holds once the person answers.
#pragma once

struct bnet;
struct bnode;

enum class Holder_bn { Question, Menu, Command };

// Holds a net, or a node and so its net too, from construction to destruction. Holds nest.
class Hold_bn {
  public:
    Hold_bn(const bnet* net, Holder_bn holder);
    Hold_bn(const bnode* node, Holder_bn holder);
    ~Hold_bn();
    Hold_bn(const Hold_bn&) = delete;
    Hold_bn& operator=(const Hold_bn&) = delete;
};

bool IsNodeHeld_bn(const bnode* node);

// Raises the busy report and answers true when the net (or one of its nodes) is held;
// callers about to free it stop there, having changed nothing.
bool RefuseFreeingHeldNet_bn(const bnet* net);
bool RefuseDeletingHeldNode_bn(const bnode* node);
