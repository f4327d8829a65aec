/*
 * Builds the nodes of the command tree. The derived constructors fix the node type and add no data
 * of their own, so a CCommand or CCategory given to push_back is stored as a plain
 * CCommandTreeNode without losing anything.
 */
#include "common/spacemouse/command_tree.h"

namespace TDx::SpaceMouse {

CCommandTreeNode::CCommandTreeNode(NodeType type, std::string id, std::string label, std::string description)
    : type(type)
    , id(std::move(id))
    , label(std::move(label))
    , description(std::move(description)) {}

CCommand::CCommand(std::string id, std::string label, std::string description)
    : CCommandTreeNode(NodeType::Command, std::move(id), std::move(label), std::move(description)) {}

CCategory::CCategory(std::string id, std::string label)
    : CCommandTreeNode(NodeType::Category, std::move(id), std::move(label)) {}

CCommandSet::CCommandSet(std::string id, std::string label)
    : CCommandTreeNode(NodeType::CommandSet, std::move(id), std::move(label)) {}

} // namespace TDx::SpaceMouse
