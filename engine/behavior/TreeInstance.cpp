/*
 * Turns a tree file's JSON into live nodes and passes lifecycle calls on to the tasks among them.
 * Build adds the variables, then a TreeBuilder recurses from the root: it makes each node by its
 * type name, hands it to the tree, binds its fields and attaches its children. Problems are
 * gathered in a list instead of stopping at the first, and a new entry there makes Build discard
 * the tree. Awake and NotifyTreeEnd later walk m_Tasks in the order the tasks were made.
 */
#include "engine/behavior/TreeInstance.h"

#include "engine/behavior/CompositeNode.h"
#include "engine/behavior/DecoratorNode.h"
#include "engine/behavior/FieldBinder.h"
#include "engine/behavior/InvertNode.h"
#include "engine/behavior/ParallelNode.h"
#include "engine/behavior/RepeatNode.h"
#include "engine/behavior/SelectorNode.h"
#include "engine/behavior/SequenceNode.h"
#include "engine/behavior/Task.h"
#include "engine/behavior/TaskRegistry.h"
#include "engine/behavior/TreeNodeFields.h"
#include "engine/behavior/UntilFailureNode.h"
#include "engine/behavior/WaitTask.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

namespace {

using Json = nlohmann::json;

// How many children a node type takes: none, one ("child") or a list ("children").
enum class Shape { Leaf, One, Many };

struct BuiltInNode {
    std::string_view Name;
    Shape NodeShape;
    std::unique_ptr<TreeNode> (*Make)();
};

template <typename T>
std::unique_ptr<TreeNode> MakeNode()
{
    return std::make_unique<T>();
}

// NodeShape must agree with the class: AddChildren casts a One node to DecoratorNode and a Many
// node to CompositeNode without a check.
constexpr BuiltInNode BuiltInNodes[] = {
    {"Sequence", Shape::Many, &MakeNode<SequenceNode>},
    {"Selector", Shape::Many, &MakeNode<SelectorNode>},
    {"Parallel", Shape::Many, &MakeNode<ParallelNode>},
    {"Repeat", Shape::One, &MakeNode<RepeatNode>},
    {"Invert", Shape::One, &MakeNode<InvertNode>},
    {"UntilFailure", Shape::One, &MakeNode<UntilFailureNode>},
    {"Wait", Shape::Leaf, &MakeNode<WaitTask>},
};

const BuiltInNode* FindBuiltIn(std::string_view name)
{
    const auto found = std::find_if(std::begin(BuiltInNodes), std::end(BuiltInNodes),
                                    [name](const BuiltInNode& node) { return node.Name == name; });
    return found != std::end(BuiltInNodes) ? &*found : nullptr;
}

} // namespace

// Walks the file's node objects depth first, making and binding one node per object.
class TreeBuilder {
public:
    TreeBuilder(TreeInstance& tree, std::vector<std::string>& errors) : m_Tree(tree), m_Errors(errors) {}

    TreeNode* BuildNode(const Json& node, const std::string& path)
    {
        if (!node.is_object()) {
            return Error(path, "a node must be an object with a \"type\"");
        }
        const auto type = node.find("type");
        if (type == node.end() || !type->is_string()) {
            return Error(path, "a node needs a \"type\" naming a node or a registered task");
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        // The label is for messages only, such as root.children[1] (Wait). Children extend the
        // bare path, so types and names don't pile up in deeper paths.
        std::string label = fmt::format("{} ({})", path, typeName);
        if (const auto name = node.find("name"); name != node.end()) {
            if (!name->is_string()) {
                return Error(label, "\"name\" must be text");
            }
            label = fmt::format("{} ({} \"{}\")", path, typeName, name->get_ref<const std::string&>());
        }

        Shape shape = Shape::Leaf;
        std::unique_ptr<TreeNode> made;
        // Built-in names come first; the registry is asked only when none matches, and it gives
        // null for an unknown name.
        if (const BuiltInNode* builtIn = FindBuiltIn(typeName)) {
            shape = builtIn->NodeShape;
            made = builtIn->Make();
        } else if (std::unique_ptr<Task> task = TaskRegistry::Create(typeName)) {
            made = std::move(task);
        } else {
            return Error(path, fmt::format("unknown node or task type \"{}\"", typeName));
        }

        // Adopting the node before its children are built puts parents ahead of children in
        // m_Nodes and m_Tasks, which gives the depth-first order used by Awake. The tree also owns
        // the node from here on, whatever the later steps report.
        TreeNode* created = Adopt(std::move(made));
        const TreeNodeFields source{node};
        FieldBinder fields(source, m_Tree.m_Variables, label, m_Errors);
        created->BindFields(fields);
        // Has to follow BindFields, since a field counts as known only once the node has asked for
        // it.
        fields.ReportUnknownFields();
        AddChildren(*created, shape, node, path, label);
        return created;
    }

private:
    TreeNode* Error(const std::string& where, std::string_view message)
    {
        // The null result lets BuildNode report and leave in one statement; AddChildren ignores it
        // and relies on the entry in the list.
        m_Errors.push_back(fmt::format("{}: {}", where, message));
        return nullptr;
    }

    TreeNode* Adopt(std::unique_ptr<TreeNode> node)
    {
        node->SetContext(m_Tree.m_Context);
        // m_Tasks holds plain pointers to the nodes that are tasks, while m_Nodes owns them.
        // Growing m_Nodes moves the unique_ptrs but not the nodes, so these pointers stay valid.
        if (auto* task = dynamic_cast<Task*>(node.get())) {
            m_Tree.m_Tasks.push_back(task);
        }
        m_Tree.m_Nodes.push_back(std::move(node));
        return m_Tree.m_Nodes.back().get();
    }

    void AddChildren(TreeNode& parent, Shape shape, const Json& node, const std::string& path,
                     const std::string& label)
    {
        const auto child = node.find("child");
        const auto children = node.find("children");
        switch (shape) {
        case Shape::Leaf:
            if (child != node.end() || children != node.end()) {
                Error(label, "a task has no children");
            }
            return;
        case Shape::One:
            if (children != node.end()) {
                Error(label, "a decorator takes one \"child\", not \"children\"");
            } else if (child == node.end()) {
                Error(label, "a decorator needs a \"child\"");
            } else if (TreeNode* built = BuildNode(*child, path + ".child")) {
                static_cast<DecoratorNode&>(parent).SetChild(*built);
            }
            return;
        case Shape::Many:
            if (child != node.end()) {
                Error(label, "a composite takes a list of \"children\", not one \"child\"");
            } else if (children == node.end() || !children->is_array()) {
                Error(label, "a composite needs a list of \"children\"");
            } else {
                for (std::size_t i = 0; i < children->size(); ++i) {
                    // A child that could not be built is left out and its siblings are still
                    // tried, so one load reports the problems of them all. Paths nest as in
                    // root.children[1].child.
                    if (TreeNode* built = BuildNode((*children)[i], fmt::format("{}.children[{}]", path, i))) {
                        static_cast<CompositeNode&>(parent).AddChild(*built);
                    }
                }
            }
            return;
        }
    }

    TreeInstance& m_Tree;
    std::vector<std::string>& m_Errors;
};

std::unique_ptr<TreeInstance> TreeInstance::Build(const Json& root, const std::vector<VariableDeclaration>& variables,
                                                  std::vector<std::string>& errors)
{
    // Plain new is used because make_unique cannot reach the private constructor. Fields bound to
    // tree variables keep a pointer to m_Variables, so the instance must stay at this address.
    std::unique_ptr<TreeInstance> tree(new TreeInstance());
    // The variables must exist before nodes are built, because binding a field to one needs its
    // index in the table.
    for (const VariableDeclaration& variable : variables) {
        tree->m_Variables.Add(variable.Name, variable.Default);
    }
    const std::size_t errorsBefore = errors.size();
    TreeBuilder builder(*tree, errors);
    tree->m_Root = builder.BuildNode(root, "root");
    // A fault below the root still leaves a non-null root, so the error count is compared too.
    // Comparing with the earlier count ignores messages the caller's list already held: 2 before
    // and 2 after is a success.
    if (tree->m_Root == nullptr || errors.size() != errorsBefore) {
        return nullptr;
    }
    return tree;
}

bool TreeInstance::IsBuiltInNode(std::string_view name) { return FindBuiltIn(name) != nullptr; }

TreeInstance::~TreeInstance() = default;

void TreeInstance::Awake(SceneObject& owner, BehaviorTree& tree)
{
    // The context is filled before the loop so that even the first OnAwake can use its owner and
    // tree.
    m_Context.Owner = &owner;
    m_Context.Tree = &tree;
    for (Task* task : m_Tasks) {
        task->Awake();
    }
}

void TreeInstance::NotifyTreeEnd()
{
    for (Task* task : m_Tasks) {
        task->TreeEnded();
    }
}

} // namespace engine
