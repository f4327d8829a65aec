#version 450

// Stands in for the vertex stage of a material that has no program of its
// own: it places no vertex, so whatever is drawn with it leaves no pixel.
void main()
{
}
