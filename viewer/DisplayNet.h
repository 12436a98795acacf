// The net display window: one MDI child per open net, holding its slot's net record, the
// canvas with the node pictures, labels and arrows, the result frames, and the toolbar
// state it had when last active. A window whose load stopped early stays open and empty,
// holding its slot until it is closed.
#pragma once

#include "viewer/ViewerForms.h"
#include "viewer/model/NetRecords.h"
#include "viewer/model/ViewerState.h"

#include <map>

class mdiMain;

class frmDisplayNet : public pf::Form {
  public:
    explicit frmDisplayNet(mdiMain& main);

    mdiMain& main;
    ViewerState& state;
    NetWindow window; // slot, caption, counts; the caption is kept equal to the form's
    int NumOfChosenNodes = 0;
    int ChosenFirst = 0;
    int ChosenSecond = 0;
    std::map<std::string, int> ButtonState; // by key
    struct {
        int NodesX = 0, NodesZ = 0, SelectNodes = 0;
    } ButtonIndex;

    pf::Control& Picture1;
    pf::Control& HScroll1;
    pf::Control& VScroll1;
    pf::Control& Picture2;
    pf::Control& frapaths;
    pf::ControlArray& cmdPath;
    pf::Control& fraMinSets;
    pf::Control& lstMinSets;
    pf::Control& fraCbo;
    pf::Control& cboPairsList;
    pf::Control& fraRtb;
    pf::Control& rtbDSeparation;
    pf::ControlArray& imgNode;
    pf::ControlArray& lblNodeTitle;
    pf::ControlArray& lneArc;
    pf::ControlArray& lneArcHead1;
    pf::ControlArray& lneArcHead2;

    NetRec& net() { return NetOf(state, window); }
    NodeArray& nodes() { return net().Nodes; }
    int& mark(int node) { return net().NodeMark[node]; }
    void setCaption(const std::string& caption);
    // Sets node i's picture and mark together.
    void setNode(int i, const char* picture, int mark);
    pf::RichText& explanation() { return rtbDSeparation.rich; }
    // Moves a result frame placed at the window's right edge back inside the part of the
    // canvas in view, clear of the scroll bars, so that it fits even a small screen; a frame
    // wider or taller than the view keeps its left or top edge in view.
    void keepInView(pf::Control& frame);

    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void Form_Activate();
    void Form_Deactivate();
    void Picture2_DragDrop(pf::Control& source, float x, float y);
    void NodeClick(int i, const std::string& eventText);
    void cboPairsList_Click();
    void lstMinSets_Click();
    void cmdPath_Click(int k);

  private:
    void buildControls();
    void layOut(bool clamp);
    void loadNet();
};

// Sets the drag mode of every node picture and label of the window (1 drags, 0 clicks).
void SetNodeDragMode(frmDisplayNet& w, int mode);
