// The proof's way up a search tree, shared by the tree search's nodes and
// the network search's: both keep proof (+1 won for the node's mover, -1
// lost, 0 not proven), first_child and child_count.
#ifndef HEXGAME_FALCON_PROOF_BACKUP_H
#define HEXGAME_FALCON_PROOF_BACKUP_H

// After the node at path[depth] was proven, proves its ancestors where that
// follows: a child won for its mover makes its parent lost for the parent's
// mover; a parent all of whose children are lost is won.
template <typename Node>
void back_up_proof(Node *nodes, const int *path, int depth) {
    for (int i = depth - 1; i >= 0; i--) {
        Node *parent = &nodes[path[i]];
        const Node *child = &nodes[path[i + 1]];
        if (parent->proof != 0)
            return;
        if (child->proof > 0) {
            parent->proof = -1;
        } else if (child->proof < 0) {
            for (int c = 0; c < parent->child_count; c++)
                if (nodes[parent->first_child + c].proof >= 0)
                    return;
            parent->proof = 1;
        } else {
            return;
        }
    }
}

#endif
