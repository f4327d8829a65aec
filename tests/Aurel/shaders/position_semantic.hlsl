// Vertex stage in HLSL whose position is found by its semantic, not its
// name; the normal comes first, so the position sits at location 1.
struct VertexInput {
    float3 normal : NORMAL;
    float3 position : POSITION;
};
float4 main(VertexInput input) : SV_Position {
    return float4(input.position + input.normal, 1.0);
}
