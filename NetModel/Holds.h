// What a person's command, editor or question is about is held for as long as it lasts. A
// bus call can run inside any modal loop, so the one rule is: while a net is held, every
// call from another hand (an automation client, an exchange peer) that would change the net
// or anything in it is refused with the busy report, decided before anything changes; reads
// are answered. Freeing a held net or deleting a held node is refused to everybody, the
// person's other windows included; the holder looks again at what it holds once answered.
#pragma once

struct bnet;
struct bnode;

// Menu: a node's menu is open. Command: a window's command runs, with every question, box
// and dialog it shows. Question: a question waits outside any window's command. Editor: a
// window holds text or edits the person has not applied.
enum class Holder_bn { Question, Menu, Command, Editor };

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
bool IsNetHeld_bn(const bnet* net);

// Raises the busy report and answers true when the net (or one of its nodes) is held;
// callers about to free it stop there, having changed nothing. An editor's unapplied text
// holds the net against other hands only: the person's own closing disposes of the editor.
bool RefuseFreeingHeldNet_bn(const bnet* net);
bool RefuseDeletingHeldNode_bn(const bnode* node);
// The rule for other hands: raises the busy report and answers true when `net` is held in
// any way, before a call that would change it does anything.
bool RefuseChangingHeldNet_bn(const bnet* net);
