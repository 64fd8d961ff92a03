#pragma once
// The display names of model nodes that parameter paths show. The model framework keeps a node's name as a
// pointer to a constant text that only the node's constructor sets; the product renames nodes for display
// (and clears the names of the arrays that paths skip) through this one accessor.

#include "modelsrv/ModelPart.h"

namespace R7QNodeNames
{

namespace detail
{
// A pointer to the protected name member, taken where the access is allowed.
struct Access : ModelSrv::ModelPart
{
    static constexpr const char* ModelSrv::ModelPart::*nameMember = &Access::name;
};
} // namespace detail

// Sets the display name of a node (null clears it); nothing for a null node. The text must outlive the node.
inline void set(ModelSrv::ModelPart* node, const char* name)
{
    if (node)
        node->*detail::Access::nameMember = name;
}

} // namespace R7QNodeNames
