#pragma once

// The command tree the application offers the driver: a command set holding
// categories holding commands. The driver lets the user put the commands on
// SpaceMouse buttons and reports a pressed one by its id.

#include <string>
#include <vector>

namespace TDx::SpaceMouse {

enum class NodeType { CommandSet = 0, Category = 1, Command = 2 };

class CCommandTreeNode {
public:
    CCommandTreeNode(NodeType type, std::string id, std::string label, std::string description = {});

    NodeType GetType() const { return type; }
    const std::string& GetId() const { return id; }
    const std::string& GetLabel() const { return label; }
    const std::string& GetDescription() const { return description; }
    const std::vector<CCommandTreeNode>& GetChildren() const { return children; }

    void push_back(CCommandTreeNode node) { children.push_back(std::move(node)); }

private:
    NodeType type;
    std::string id;
    std::string label;
    std::string description;
    std::vector<CCommandTreeNode> children;
};

class CCommand : public CCommandTreeNode {
public:
    CCommand(std::string id, std::string label, std::string description = {});
};

class CCategory : public CCommandTreeNode {
public:
    CCategory(std::string id, std::string label);
};

class CCommandSet : public CCommandTreeNode {
public:
    CCommandSet(std::string id, std::string label);
};

} // namespace TDx::SpaceMouse
