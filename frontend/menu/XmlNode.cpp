/*
 * Finds attributes by a linear search in file order and links children to their parents, so that
 * an element can climb to the root for the file name.
 */
#include "frontend/menu/XmlNode.h"

namespace {
const std::string kNoValue;
}

const std::string& XmlNode::GetFileName() const {
    const XmlNode* root = this;
    while (root->parent) {
        root = root->parent;
    }
    return root->fileName;
}

XmlAttribute* XmlNode::FindAttribute(const std::string& attribute) {
    for (const std::unique_ptr<XmlAttribute>& candidate : attributes) {
        if (candidate->GetName() == attribute) {
            return candidate.get();
        }
    }
    return nullptr;
}

const XmlAttribute* XmlNode::FindAttribute(const std::string& attribute) const {
    // The cast only shares the search, which changes nothing; the result is const again.
    return const_cast<XmlNode*>(this)->FindAttribute(attribute);
}

const std::string& XmlNode::GetAttribute(const std::string& attribute) const {
    const XmlAttribute* found = FindAttribute(attribute);
    return found ? found->GetValue() : kNoValue;
}

void XmlNode::AddAttribute(const std::string& attribute, const std::string& value) {
    attributes.push_back(std::make_unique<XmlAttribute>(attribute, value));
}

XmlNode& XmlNode::AddChild(std::unique_ptr<XmlNode> child) {
    // The parent link is what GetFileName climbs, so the child must not be null.
    child->parent = this;
    children.push_back(std::move(child));
    return *children.back();
}
